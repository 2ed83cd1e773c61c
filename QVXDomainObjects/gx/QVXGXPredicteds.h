#pragma once

#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>

class QVXGXTest;

// The gas-exchange predicted values of one visit (a row of GXPredicted). Most
// quantities are predicted for the bicycle and for the treadmill; the readers
// answer the one that fits the script type of the visit's gas-exchange test.
// The values are read and written directly under their column names.
class QVXGXPredicteds : public QVXDomainObject
{
public:
    // What GetScriptType answers without a gas-exchange test.
    static constexpr int32_t NoTestScriptType = 5;

    // No gas-exchange test yet; the visit sets it.
    QVXGXPredicteds();
    // Both copy the record flags, the keys and the values; the copy keeps
    // its own gas-exchange test, none for a new copy.
    QVXGXPredicteds(const QVXGXPredicteds& other);
    QVXGXPredicteds& operator=(const QVXGXPredicteds& other);
    ~QVXGXPredicteds() override = default;

    // Keys unset and every value 0; the gas-exchange test stays.
    void Clear() override;

    // The visit's gas-exchange test; not owned.
    const QVXGXTest* GetGXTest() const { return m_GXTest; }
    void SetGXTest(const QVXGXTest* GXTest) { m_GXTest = GXTest; }

    // GXPredictedID.
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // PatVisitID.
    QVXStoreKey& GetVisitKey() { return m_visitKey; }
    const QVXStoreKey& GetVisitKey() const { return m_visitKey; }
    void SetVisitKey(const QVXStoreKey& key) { m_visitKey = key; }

    // The gas-exchange test's script type; reported and NoTestScriptType
    // without a test.
    int32_t GetScriptType() const;

    // The bicycle value for script types 0 and 12, the treadmill value for
    // type 4, 0.0 for any other; a missing test is reported once per call.
    double GetMETs() const;
    double GetVO2Kg() const;
    double GetVO2() const;
    double GetVO2HR() const;
    double GetCalc74Value() const;
    double GetVCO2() const;
    double GetTrueO2() const;
    double GetTrueCO2() const;
    double GetVEVO2() const;
    double GetVEVCO2() const;
    double GetWatts() const;
    // VE_BTPS and HR for script types 0, 4, 10, 11 and 12, 0.0 for any other.
    double GetVE() const;
    double GetHR() const;

    double BP_systolic;
    double HR;
    double METSBike;
    double METSTreadmill;
    double RatePresPd;
    double VE_BTPS;
    double VO2Bike_kg;
    double VO2Treadmill_kg;
    double VO2Bike_mLmin;
    double VO2Treadmill_mLmin;
    double VO2HRBike;
    double VO2HRTreadmill;
    // The values of calculation 74; not stored, so they hold only what the
    // program puts in them while it runs.
    double Calc74Bike;
    double Calc74Treadmill;
    double REE_KCalDay;
    double REE_m2hr;
    double VCO2Bike;
    double VCO2Treadmill;
    double TrueO2Bike;
    double TrueO2Treadmill;
    double TrueCO2Bike;
    double TrueCO2Treadmill;
    double VEVO2Bike;
    double VEVO2Treadmill;
    double VEVCO2Bike;
    double VEVCO2Treadmill;
    double Speed_KPH;
    double BikeWatts;
    double TreadmillWatts;

private:
    // Copies everything but the gas-exchange test.
    void CopyFrom(const QVXGXPredicteds& other);
    double ByDevice(double bikeValue, double treadmillValue) const;

    const QVXGXTest* m_GXTest = nullptr;
    QVXStoreKey m_key;
    QVXStoreKey m_visitKey;
};
