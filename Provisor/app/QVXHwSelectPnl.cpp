/*
 * Shows the hardware chooser inside a titled frame and ties it to the registry object. The
 * constructor loads the chooser from the registry's type and port, and each change it signals is
 * written back to the same two fields.
 */
#include "QVXHwSelectPnl.h"

#include "QVXProvisorRegistry.h"
#include "QVXVTKHardwarePnl.h"

#include <QGroupBox>
#include <QResizeEvent>

namespace
{
constexpr int SIDE_INSET = 5;
constexpr int VERTICAL_INSET = 15;
} // namespace

QVXHwSelectPnl::QVXHwSelectPnl(QVXProvisorRegistry* registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_group(new QGroupBox(QString::fromUtf8("硬件"), this)),
      m_hardware(new QVXVTKHardwarePnl(this))
{
    // Without a registry the panel still appears, but it is not preset and OnHardwareChanged drops
    // the choices.
    if (m_registry != nullptr)
        m_hardware->Setup(HARDWARE_TYPE(m_registry->nHardwareType),
                          HARDWARE_COM_PORT(m_registry->nHardwareComPort), HARDWARE_CONFIGURATION,
                          NOTIFY_MESSAGE);
    m_hardware->CreatePanel(this);
    // Queued, so the registry is updated from the event loop after the chooser's own handler has
    // returned, not during it.
    connect(m_hardware, &QVXVTKHardwarePnl::HardwareChanged, this, &QVXHwSelectPnl::OnHardwareChanged,
            Qt::QueuedConnection);
}

void QVXHwSelectPnl::OnHardwareChanged(int notifyMessage, int hwType, int comPort)
{
    // The chooser sends back the message number given to it in Setup; a signal with another number
    // is not meant for this page.
    if (notifyMessage != NOTIFY_MESSAGE || m_registry == nullptr)
        return;
    m_registry->nHardwareType = hwType;
    m_registry->nHardwareComPort = comPort;
}

void QVXHwSelectPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_group->setGeometry(rect());
    // The chooser is a sibling of the group box, not its child, so it is placed in this widget's
    // coordinates and inset to leave the frame and title visible.
    m_hardware->setGeometry(
        m_group->geometry().adjusted(SIDE_INSET, VERTICAL_INSET, -SIDE_INSET, -VERTICAL_INSET));
}
