#pragma once

#include <QWidget>

class QGroupBox;
class QVXProvisorRegistry;
class QVXVTKHardwarePnl;

// The hardware page: the platform (hardware type and port) the wizard sets
// up. A choice goes into the settings in memory; they are stored when the
// wizard closes.
class QVXHwSelectPnl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int NOTIFY_MESSAGE = 0x6FF;
    static constexpr int HARDWARE_CONFIGURATION = 0x3000;

    explicit QVXHwSelectPnl(QVXProvisorRegistry* registry, QWidget* parent = nullptr);
    QVXVTKHardwarePnl* HardwarePanel() const { return m_hardware; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnHardwareChanged(int notifyMessage, int hwType, int comPort);

    QVXProvisorRegistry* m_registry;
    QGroupBox* m_group;
    QVXVTKHardwarePnl* m_hardware;
};
