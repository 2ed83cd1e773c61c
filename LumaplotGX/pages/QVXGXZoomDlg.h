#pragma once

#include <QByteArray>
#include <QDialog>

class IQVXExCalc;
class QPushButton;
class QVXGXCtrl;

// A second, resizable copy of a gas-exchange graph control in a modal
// dialog. It starts from the opening control's zoom stream and server; OK
// writes the copy's stream back, from which the opening control reloads
// itself; Cancel leaves the stream as it was.
class QVXGXZoomDlg : public QDialog
{
    Q_OBJECT

public:
    // Room between the button column and the copy, in pixels.
    static constexpr int ButtonColumnGap = 20;

    // stream: the opening control's zoom stream, owned by the caller, which
    // reloads from it after OK. calc may be null.
    QVXGXZoomDlg(QByteArray& stream, IQVXExCalc* calc, QWidget* parent = nullptr);
    ~QVXGXZoomDlg() override;

    QVXGXCtrl* ZoomedControl() const { return m_control; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // Runs the dialog modally; true, with the stream updated, on OK.
    static bool Run(QByteArray& stream, IQVXExCalc* calc, QWidget* parent);
    // Makes the controls' double click open this dialog (done when the
    // library is loaded).
    static void Install();

public slots:
    void accept() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControl();

    QByteArray& m_stream;
    QVXGXCtrl* m_control = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_initialised = false;
};
