#pragma once

#include "KTRTesterRegistry.h"

#include <QDialog>

class QTableWidget;

// The oxygen test's gases (soak, reference and calibration O2 %) and the
// sensors' serial numbers, asked before each run.
class QVXOxygenTestSetupDlg : public QDialog
{
    Q_OBJECT
public:
    explicit QVXOxygenTestSetupDlg(QWidget* parent = nullptr);

    // Set before exec; may stay null.
    KTRTesterRegistry::O2_TEST_SETTINGS* settings = nullptr;

    QTableWidget& GasGrid() const { return *m_gases; }
    QTableWidget& SerialGrid() const { return *m_serials; }

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QTableWidget* m_gases = nullptr;
    QTableWidget* m_serials = nullptr;
    bool m_filled = false;
};
