#include "QVXGXSlotControl.h"

#include "IQVXExCalc.h"

QVXGXSlotControl::QVXGXSlotControl(QWidget* parent) : QVXGraphControl(parent) {}

IQVXExCalc* QVXGXSlotControl::SlotServer()
{
    // The server detaches its clients by name through the base: forget the slot too.
    if (CalcObject() == nullptr && m_server != nullptr)
    {
        m_server = nullptr;
        m_slot = -1;
        SetAttached(false);
    }
    return m_server;
}

void QVXGXSlotControl::AttachCalcObject(IQVXExCalc* server)
{
    if (server == nullptr || SlotServer() != nullptr)
        return;
    m_server = server;
    SetAttached(true);
    int32_t slot = -1;
    if (SUCCEEDED(server->AddGXCalc(&slot)))
        m_slot = slot;
    // The base joins the notify list and loads a current visit.
    QVXGraphControl::AttachCalcObject(server);
    Refresh();
}

void QVXGXSlotControl::DetachCalcObject()
{
    if (SlotServer() == nullptr)
        return;
    if (m_slot >= 0)
        m_server->RemoveGXCalc(m_slot);
    QVXGraphControl::DetachCalcObject();
    m_server = nullptr;
    m_slot = -1;
    SetAttached(false);
    Refresh();
}
