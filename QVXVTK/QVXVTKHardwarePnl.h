#pragma once

#include "QVXVKTRDefs.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QVXVTKComboBox;
class QVXVTKEdit;

// Picks the instrument model (from a list the calling program's
// configuration bits choose), the variant of a model family by its serial
// numbers, and the serial port. Every change is announced with
// HardwareChanged when the caller gave a notify message.
class QVXVTKHardwarePnl : public QWidget
{
    Q_OBJECT

public:
    enum Configuration
    {
        CONFIG_GENERIC_1 = 0x0001,
        CONFIG_GENERIC_2 = 0x0002,
        CONFIG_GENERIC_12 = 0x0004,
        CONFIG_PORTABLE = 0x0008,
        CONFIG_ONLY_30 = 0x2000,
        CONFIG_MODELS = 0x4000,
        CONFIG_DEFAULT = 0x8000,
        CONFIG_NO_PORT = 0x10000,
    };

    explicit QVXVTKHardwarePnl(QWidget* parent = nullptr);
    ~QVXVTKHardwarePnl() override;

    void Setup(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int configuration, int notifyMessage);
    // Builds the controls inside the parent; the parent then places the panel.
    void CreatePanel(QWidget* parent);
    HARDWARE_TYPE GetHwType() const { return m_hwType; }
    HARDWARE_COM_PORT GetComPort() const { return m_comPort; }
    void SetReadOnly(bool readOnly);

    QVXVTKComboBox* TypeList() const { return m_typeList; }
    QVXVTKComboBox* VariantList() const { return m_variantList; }
    QVXVTKEdit* PortEdit() const { return m_portEdit; }
    bool PortControlsShown() const { return m_portShown; }
    bool VariantsShown() const { return m_variantsShown; }

signals:
    // Sent (queued by the caller's connection) with the caller's message.
    void HardwareChanged(int notifyMessage, int hwType, int comPort);

protected:
    void AddHwTypeToCombo(int type);
    void ConfigForHw(bool typeChanged);
    void NotifyParentOfChange();
    void OnSelchangeVtkHwCombo();
    void OnSelchangeVtkHwTabCombo();
    void OnChangeVtkComEdit();

private:
    void StepPort(int step);

    HARDWARE_TYPE m_hwType = HARDWARE_TYPE_None;
    HARDWARE_COM_PORT m_comPort = HARDWARE_COM_PORT(1);
    int m_configuration = CONFIG_DEFAULT;
    int m_notifyMessage = 0;
    bool m_foldFamilies = false;
    bool m_portShown = true;
    bool m_variantsShown = false;
    bool m_configuring = false;
    QVXVTKComboBox* m_typeList = nullptr;
    QLabel* m_dash = nullptr;
    QVXVTKComboBox* m_variantList = nullptr;
    QLabel* m_comLabel = nullptr;
    QVXVTKEdit* m_portEdit = nullptr;
    QToolButton* m_portUp = nullptr;
    QToolButton* m_portDown = nullptr;
};
