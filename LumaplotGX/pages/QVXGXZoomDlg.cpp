#include "QVXGXZoomDlg.h"

#include "QVXAssert.h"
#include "QVXGraphControl.h"
#include "QVXGraphFactory.h"
#include "QVXPropertyAccess.h"

#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace
{
constexpr int ButtonMargin = 10;
constexpr int ButtonSpacing = 8;
constexpr QSize InitialSize(720, 480);
} // namespace

QVXGXZoomDlg::QVXGXZoomDlg(QByteArray& state, IQVXExCalc* calc, QWidget* parent)
    : QVXGXZoomDlg(state, calc, QVXGraphFactory::Create(QString::fromLatin1(ControlClass)), parent)
{
}

QVXGXZoomDlg::QVXGXZoomDlg(QByteArray& state, IQVXExCalc* calc, std::unique_ptr<QVXGraphControl> control,
                           QWidget* parent)
    : QDialog(parent), m_state(state), m_control(control.release())
{
    setWindowTitle("Lumaplot GX Zoom");
    setSizeGripEnabled(true);
    m_ok = new QPushButton("&OK", this);
    m_cancel = new QPushButton("&Cancel", this);
    m_ok->setDefault(true);
    m_ok->move(ButtonMargin, ButtonMargin);
    m_cancel->move(ButtonMargin, ButtonMargin + m_ok->sizeHint().height() + ButtonSpacing);
    m_ok->resize(m_ok->sizeHint());
    m_cancel->resize(m_ok->sizeHint());
    connect(m_ok, &QPushButton::clicked, this, &QVXGXZoomDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QVXGXZoomDlg::reject);
    resize(InitialSize);
    InitDialog(calc);
}

QVXGXZoomDlg::~QVXGXZoomDlg()
{
    if (m_control != nullptr)
        m_control->DetachCalcObject();
}

void QVXGXZoomDlg::InitDialog(IQVXExCalc* calc)
{
    if (m_control == nullptr)
    {
        QVX_REPORT("The zoom dialog could not make a %s control.", ControlClass);
        m_ok->setEnabled(false);
        return;
    }
    m_control->setParent(this);
    m_initialised = true;
    if (!m_control->ExchangeProperties(m_state, false))
        QVX_REPORT("The zoom dialog could not read the graph's settings; the copy starts from the defaults.");
    if (calc != nullptr)
        m_control->AttachCalcObject(calc);
    // No zoom opens from within the zoom.
    QVXObjectPropertyAccess(m_control).SetProperty("EnableZoom", false);
    PlaceControl();
    m_control->show();
}

void QVXGXZoomDlg::accept()
{
    if (m_control != nullptr)
    {
        // Saved aside first, so that a failed save leaves the caller's state whole.
        QByteArray saved = m_state;
        if (!m_control->ExchangeProperties(saved, true))
        {
            QVX_REPORT("The zoom dialog could not save the graph's settings; the graph keeps its own.");
            return QDialog::reject();
        }
        m_state = saved;
    }
    QDialog::accept();
}

void QVXGXZoomDlg::PlaceControl()
{
    if (!m_initialised || m_control == nullptr)
        return;
    const int left = m_ok->width() + ButtonColumnGap;
    m_control->setGeometry(left, 0, std::max(0, width() - left), height());
}

void QVXGXZoomDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceControl();
}
