#include "CQVXExCalc.h"

// The protocol passes no arguments and expects no answer; a client that does
// not handle a name simply answers false. Clients are called from a copy of
// the list taken at the start, so one that adds or removes entries inside
// its call changes who is told next time, never who is told now.
void CQVXExCalc::Broadcast(const char* name)
{
    const std::vector<std::shared_ptr<IQVXExCalcClient>> clients = m_notifyList;
    for (const std::shared_ptr<IQVXExCalcClient>& client : clients)
    {
        try
        {
            client->Invoke(name);
        }
        catch (...)
        {
            // A failing client must not keep the others from being told.
        }
    }
}

HRESULT CQVXExCalc::AddToNotifyList(std::shared_ptr<IQVXExCalcClient> pDispatch)
{
    // A null client could never be told anything; it is not listed.
    if (pDispatch == nullptr)
        return E_POINTER;
    m_notifyList.push_back(std::move(pDispatch));
    return S_OK;
}

HRESULT CQVXExCalc::RemoveFromNotifyList(const IQVXExCalcClient* pDispatch)
{
    for (auto entry = m_notifyList.begin(); entry != m_notifyList.end(); ++entry)
    {
        if (entry->get() == pDispatch)
        {
            m_notifyList.erase(entry);
            break;
        }
    }
    return S_OK;
}

HRESULT CQVXExCalc::AddNewBreath()
{
    Broadcast("AddNewBreath");
    return S_OK;
}

HRESULT CQVXExCalc::RedrawGXGraphs()
{
    Broadcast("OnVisitChange");
    return S_OK;
}

HRESULT CQVXExCalc::RTMarkExerciseStart()
{
    Broadcast("RTMarkExerciseStart");
    return S_OK;
}

HRESULT CQVXExCalc::RTMarkRecoveryStart()
{
    Broadcast("RTMarkRecoveryStart");
    return S_OK;
}
