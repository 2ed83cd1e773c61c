#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QTableWidget;
class QVXVKTRBoss;

// Asks for the transducers' serial numbers (eight positions) and their
// type before a low-flow test. The serial grid and its check serve the
// oxygen test's set-up too.
class QVXSerialNumberDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Positions = 8;
    static constexpr const char* DuplicateText = "Non è consentito Duplicare il Numero di Serie!";
    static constexpr const char* NoFileNameText =
        "Numero di Serie troppo lungo o non valido come nome di file!";

    explicit QVXSerialNumberDlg(QWidget* parent = nullptr);

    // Set before exec; either may stay null.
    QVXVKTRBoss* boss = nullptr;
    std::vector<std::string>* serialNumbers = nullptr;

    QComboBox& TransducerCombo() const { return *m_transducers; }
    QTableWidget& SerialGrid() const { return *m_grid; }

    // The serial grid: eight rows of one column.
    static QTableWidget* MakeSerialGrid(QWidget* parent);
    static void FillSerialGrid(QTableWidget& grid, const std::vector<std::string>* serials);
    // Takes the rows into the list; a repeated serial (or one naming the same
    // file) and one that cannot name a file are refused with a message and
    // false (rows above it are already taken).
    static bool TakeSerialGrid(const QTableWidget& grid, std::vector<std::string>& serials);

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QComboBox* m_transducers = nullptr;
    QTableWidget* m_grid = nullptr;
};
