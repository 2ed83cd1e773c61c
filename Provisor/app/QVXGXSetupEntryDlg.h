#pragma once

#include <QWidget>

#include <string>

class QGroupBox;
class QVXVTKEdit;
class QVXVTKKeyboardPnl;

// The gas-exchange step's first page: the O2 and CO2 sensors' serial numbers
// with the on-screen keyboard below them.
class QVXGXSetupEntryDlg : public QWidget
{
    Q_OBJECT
public:
    explicit QVXGXSetupEntryDlg(QWidget* parent = nullptr);

    std::string O2Serial() const;
    std::string CO2Serial() const;
    void SetO2Serial(const std::string& text);
    void SetCO2Serial(const std::string& text);
    // The CO2 edit takes the focus with its text selected.
    void FocusCO2();
    QVXVTKEdit* O2Edit() const { return m_o2; }
    QVXVTKEdit* CO2Edit() const { return m_co2; }
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* m_group;
    QVXVTKEdit* m_o2;
    QVXVTKEdit* m_co2;
    QVXVTKKeyboardPnl* m_keyboard;
};
