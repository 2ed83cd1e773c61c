/*
 * Answers the loads and stores of the pulmonary effort collections with a fixed result and does no
 * database work. Each Load overload here returns DS_LOAD_FAILURE and each Store overload
 * DS_STORE_FAILURE, whatever is passed, and the two single-effort methods return without doing
 * anything. The parameters are unnamed because no body reads them, so no state is shared and no
 * order of calls matters.
 */
#include "QVXDataStore.h"

// The static type of the first argument picks the overload, so a bare nullptr there would be
// ambiguous. The collection is not touched: its items and its exists flag stay as they were,
// whereas a failed lookup in QVXLoadProtocol marks the object not existing. A caller must go by
// the result, not by the flag.
DS_LOAD_RETURN QVXDataStore::Load(QVXFVCEffortsCollection*, QVXPFProtocol*, int) const
{
    // Nothing is reported either, so the result is the only sign a caller gets.
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXSVCEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXMVVEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXDLCOEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXFRCEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXPlethEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXSBN2EffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXDeltaCO2EffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXMIPMEPEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXP100EffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStaticEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXDynamicEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStrapRawEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXStrapTGVEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXFOTEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXBloodEffortsCollection*, QVXPFProtocol*, int) const
{
    return DS_LOAD_FAILURE;
}

// This overload and the next take no int, so a call that passes one does not match them.
DS_LOAD_RETURN QVXDataStore::Load(QVXExFVLEffortsCollection*, QVXPFProtocol*) const
{
    return DS_LOAD_FAILURE;
}

DS_LOAD_RETURN QVXDataStore::Load(QVXNICOEffortsCollection*, QVXPFProtocol*) const
{
    return DS_LOAD_FAILURE;
}

// The collection is neither read nor marked, so its modified flag still tells of unsaved changes
// after the call.
DS_STORE_RETURN QVXDataStore::Store(QVXFVCEffortsCollection*) const
{
    // DS_STORE_FAILURE is 5, not 1; 1 is DS_STORE_PROTOCOL_NOT_FOUND. Compare with the named
    // codes, or with DS_STORE_SUCCESS, which is 0.
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXSVCEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXMVVEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXDLCOEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXFRCEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXPlethEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXSBN2EffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXDeltaCO2EffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXMIPMEPEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXP100EffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXStaticEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXDynamicEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXStrapRawEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXStrapTGVEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXFOTEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXBloodEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXExFVLEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

DS_STORE_RETURN QVXDataStore::Store(QVXNICOEffortsCollection*) const
{
    return DS_STORE_FAILURE;
}

// With a void result and an empty body, the effort passed by reference keeps the values it had,
// and the caller is told nothing.
void QVXDataStore::LoadPFEffort(QVXPFEffort&, int32_t, TIMESTAMP_STRUCT, int, int, int, int, uint8_t, double,
                                QVXPFProtocol*, int, uint8_t) const
{
}

// Neither pointer is dereferenced, and the recordset stays on its current row.
void QVXDataStore::StorePFEffort(QVXRecordset*, QVXPFEffort*, int32_t) const {}
