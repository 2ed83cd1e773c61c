#pragma once

#include "QVXGraphControl.h"

// A gas-exchange graph control that reads the current visit's exercise test
// through a calculation slot of its own on the attached server: it takes the
// slot when it attaches and gives it back when it detaches, and forgets both
// when the server lets its clients go by name.
class QVXGXSlotControl : public QVXGraphControl
{
    Q_OBJECT

public:
    explicit QVXGXSlotControl(QWidget* parent = nullptr);

    void AttachCalcObject(IQVXExCalc* server);
    void DetachCalcObject();
    int CalcSlot() const { return m_slot; }

protected:
    // The server while the control is attached to one; null otherwise.
    IQVXExCalc* SlotServer();
    // Tells the model whether it has a server to draw from.
    virtual void SetAttached(bool attached) = 0;

private:
    IQVXExCalc* m_server = nullptr;
    int32_t m_slot = -1;
};
