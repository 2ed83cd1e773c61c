/*
 * Runs a copy of a graph control beside a column of two buttons and passes its settings through
 * one byte array held by reference. The constructor loads the array into the copy and then
 * attaches the server; only accept() writes the array, so every other way of closing leaves the
 * caller's bytes alone. Each resize gives the copy the room that the buttons leave.
 */
#include "QVXGXZoomDlg.h"

#include "QVXAssert.h"
#include "QVXGXCtrl.h"

#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace
{
constexpr int ButtonMargin = 10;
constexpr int ButtonSpacing = 8;
constexpr QSize InitialSize(720, 480);
} // namespace

QVXGXZoomDlg::QVXGXZoomDlg(QByteArray& stream, IQVXExCalc* calc, QWidget* parent)
    : QDialog(parent), m_stream(stream)
{
    setWindowTitle("Lumaplot GX Zoom");
    setSizeGripEnabled(true);
    m_ok = new QPushButton("&OK", this);
    m_cancel = new QPushButton("&Cancel", this);
    m_ok->setDefault(true);
    m_ok->resize(m_ok->sizeHint());
    // Cancel takes the size of OK, so PlaceControl() can measure the column by OK alone.
    m_cancel->resize(m_ok->sizeHint());
    m_ok->move(ButtonMargin, ButtonMargin);
    m_cancel->move(ButtonMargin, ButtonMargin + m_ok->height() + ButtonSpacing);
    connect(m_ok, &QPushButton::clicked, this, &QVXGXZoomDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QVXGXZoomDlg::reject);

    m_control = new QVXGXCtrl(this);
    // Set only once the control exists: a resize event before that would have PlaceControl() use a
    // null pointer.
    m_initialised = true;
    if (!m_control->LoadZoomStream(m_stream))
        QVX_REPORT("The zoom dialog could not read the graph's settings; the copy starts from the defaults.");
    if (calc != nullptr)
        m_control->AttachCalcObject(calc);
    // No zoom opens from within the zoom.
    m_control->SetEnableZoom(false);
    resize(InitialSize);
    PlaceControl();
}

QVXGXZoomDlg::~QVXGXZoomDlg()
{
    // The control is a child widget that the base class deletes later, so it still exists here.
    m_control->DetachCalcObject();
}

bool QVXGXZoomDlg::Run(QByteArray& stream, IQVXExCalc* calc, QWidget* parent)
{
    QVXGXZoomDlg dialog(stream, calc, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QVXGXZoomDlg::Install()
{
    QVXGXCtrl::SetZoomDialog(&QVXGXZoomDlg::Run);
}

void QVXGXZoomDlg::accept()
{
    // Written before the base class ends the modal loop, so the new bytes are in place when Run()
    // returns true.
    m_stream = m_control->SaveZoomStream();
    QDialog::accept();
}

void QVXGXZoomDlg::PlaceControl()
{
    if (!m_initialised)
        return;
    const int left = m_ok->width() + ButtonColumnGap;
    // With a button 80 wide, the initial width of 720 puts the copy at 100 with a width of 620; a
    // dialog narrower than the column gives 0, not a negative width.
    m_control->setGeometry(left, 0, std::max(0, width() - left), height());
}

void QVXGXZoomDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceControl();
}
