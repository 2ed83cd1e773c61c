#pragma once

#include "QVXPFProtocolsCollection.h"
#include "QVXVisitHubContext.h"

#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVXResComboBox;
class QVXVTKKeyboardPnl;

// The second page of the visit screen: the visit's ambient conditions (shown
// only), the physician and technician, and the pulmonary-function protocol,
// which can be chosen while the visit holds no pulmonary-function data.
class QVXVisitInfoBPnl : public QWidget
{
    Q_OBJECT

public:
    explicit QVXVisitInfoBPnl(QWidget* parent = nullptr);
    ~QVXVisitInfoBPnl() override;

    // Builds the page (hidden) on the keyboard it types with, and loads it.
    bool Create(const QVXVisitHubContext& context, QVXVTKKeyboardPnl* keyboard);
    // Copies the editable fields into a modified visit; nothing here can
    // fail.
    bool SaveFields();
    // The protocol can be chosen only while no pulmonary-function test of
    // the visit holds data; the screen asks again after each such test.
    void UpdateProtocolEnable();

    QLineEdit* PressureEdit() const { return m_pressure; }
    QLineEdit* HumidityEdit() const { return m_humidity; }
    QLineEdit* TemperatureEdit() const { return m_temperature; }
    QLabel* PressureUnitLabel() const { return m_pressureUnitLabel; }
    QLabel* TemperatureUnitLabel() const { return m_temperatureUnitLabel; }
    QLineEdit* PhysicianEdit() const { return m_physician; }
    QLineEdit* TechnicianEdit() const { return m_technician; }
    // The fields the keyboard types into, in tab order, with their input types.
    std::vector<std::pair<QWidget*, int>> KeyboardFields() const;
    QLabel* ProtocolLabel() const { return m_protocolLabel; }
    QVXResComboBox* ProtocolList() const { return m_protocolList; }
    QPushButton* NextButton() const { return m_next; }

signals:
    // ">>": the screen turns to its next page.
    void NextPageRequested();

private:
    void BuildControls();
    void LoadFields();
    void FillProtocolList();
    void TakeSelectedProtocol();

    QVXVisitHubContext m_context;
    QVXVTKKeyboardPnl* m_keyboard = nullptr;
    int m_pressureUnitCode = 0;
    int m_temperatureUnitCode = 0;
    QVXPFProtocolsCollection m_protocols;
    bool m_protocolChanged = false;

    QLineEdit* m_pressure = nullptr;
    QLineEdit* m_humidity = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLabel* m_pressureUnitLabel = nullptr;
    QLabel* m_temperatureUnitLabel = nullptr;
    QLineEdit* m_physician = nullptr;
    QLineEdit* m_technician = nullptr;
    QLabel* m_protocolLabel = nullptr;
    QVXResComboBox* m_protocolList = nullptr;
    QPushButton* m_next = nullptr;
};
