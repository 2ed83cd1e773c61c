#pragma once

#include <string>

class QTableWidget;
class QVXTextTable;

// Shows the tester's sample table in the breath-by-breath grid. It owns
// neither and keeps no data: the grid's rows are always rebuilt from the
// table.
class QVXSpreadView
{
public:
    void Attach(QVXTextTable* table, QTableWidget* grid);
    // No rows; the columns as the table's, headed by its column names.
    void Reset();
    // Every row again from the table.
    void Refresh();
    void AddRows(int firstRow, int count);
    static std::string GetHeaderLine();
    static int ParseHeaderLine(const std::string& text);
    // The texts of a grid cell: whole minutes and seconds; a value with
    // fewer decimals the larger it is.
    static std::string FormatTime(double seconds);
    static std::string FormatValue(double value);

private:
    void SetupColumns();

    QVXTextTable* m_table = nullptr;
    QTableWidget* m_grid = nullptr;
};
