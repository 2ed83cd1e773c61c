#pragma once

#include <QByteArray>
#include <QDialog>

#include <memory>

class IQVXExCalc;
class QPushButton;
class QVXGraphControl;

// A second, resizable copy of a gas-exchange graph control in a modal
// dialog. It starts from the opening control's saved state and server; OK
// writes the copy's state back into that state, from which the opening
// control reloads itself; Cancel leaves it as it was.
class QVXGXZoomDlg : public QDialog
{
    Q_OBJECT

public:
    // The class the zoomed copy is made of.
    static constexpr const char* ControlClass = "QVXGXCtrl";
    // Room between the button column and the copy, in pixels.
    static constexpr int ButtonColumnGap = 20;

    // state: the opening control's saved state, owned by the caller, which
    // runs the dialog and reloads from it after OK. calc may be null.
    QVXGXZoomDlg(QByteArray& state, IQVXExCalc* calc, QWidget* parent = nullptr);
    // The same with the copy given (null: none could be made).
    QVXGXZoomDlg(QByteArray& state, IQVXExCalc* calc, std::unique_ptr<QVXGraphControl> control,
                 QWidget* parent = nullptr);
    ~QVXGXZoomDlg() override;

    QVXGraphControl* ZoomedControl() const { return m_control; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public slots:
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitDialog(IQVXExCalc* calc);
    void PlaceControl();

    QByteArray& m_state;
    QVXGraphControl* m_control = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
};
