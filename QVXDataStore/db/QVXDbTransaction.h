#pragma once

class QVXDbConnection;

// One store's transaction: a transaction at the top level, a savepoint when
// another store's transaction is already open. Unless Commit succeeds, the
// destructor rolls back to where it began.
class QVXDbTransaction
{
public:
    explicit QVXDbTransaction(QVXDbConnection& connection);
    ~QVXDbTransaction();
    QVXDbTransaction(const QVXDbTransaction&) = delete;
    QVXDbTransaction& operator=(const QVXDbTransaction&) = delete;

    // False when it could not begin; the connection tells why.
    bool IsActive() const { return m_active; }
    // False when the work inside failed or the commit itself did; either
    // way the work is rolled back.
    bool Commit();
    bool Rollback();

private:
    QVXDbConnection& m_connection;
    bool m_active = false;
};
