/*
 * Stores predicted values, many of them as a bicycle and treadmill pair, and answers with the one
 * that fits the test's script type. The paired getters go through ByDevice, which asks
 * GetScriptType, which reads the type from the test behind m_GXTest. Ventilation and heart rate
 * have a single value each and are filtered by a wider list of types. The test must therefore be
 * set before a getter is used. Copying and clearing treat the values but leave m_GXTest alone.
 */
#include "QVXGXPredicteds.h"

#include "QVXAssert.h"
#include "QVXGXTest.h"

#include <algorithm>
#include <iterator>

namespace
{
// Script types that exercise on the bicycle, and the one on the treadmill.
constexpr int32_t BIKE_SCRIPT_TYPES[] = {0, 12};
constexpr int32_t TREADMILL_SCRIPT_TYPE = 4;
// Script types for which ventilation and heart rate are predicted.
constexpr int32_t VE_AND_HR_SCRIPT_TYPES[] = {0, 4, 10, 11, 12};

// Taking the array by reference lets Count be deduced, so a list can grow without a separate
// length to keep in step.
template <size_t Count> bool IsOneOf(int32_t scriptType, const int32_t (&scriptTypes)[Count])
{
    return std::find(std::begin(scriptTypes), std::end(scriptTypes), scriptType) != std::end(scriptTypes);
}
} // namespace

QVXGXPredicteds::QVXGXPredicteds()
{
    Clear();
}

// The base is named explicitly, since a hand-written copy constructor would otherwise
// default-construct it and lose its state.
QVXGXPredicteds::QVXGXPredicteds(const QVXGXPredicteds& other) : QVXDomainObject(other)
{
    CopyFrom(other);
}

QVXGXPredicteds& QVXGXPredicteds::operator=(const QVXGXPredicteds& other)
{
    // The base part needs its own assignment, because CopyFrom handles only this class's members.
    QVXDomainObject::operator=(other);
    CopyFrom(other);
    return *this;
}

// Members are listed by hand, so a new value must be added here and in Clear. m_GXTest is not in
// the list: an assigned object goes on using its own test.
void QVXGXPredicteds::CopyFrom(const QVXGXPredicteds& other)
{
    m_key = other.m_key;
    BP_systolic = other.BP_systolic;
    HR = other.HR;
    METSBike = other.METSBike;
    METSTreadmill = other.METSTreadmill;
    RatePresPd = other.RatePresPd;
    VE_BTPS = other.VE_BTPS;
    VO2Bike_kg = other.VO2Bike_kg;
    VO2Treadmill_kg = other.VO2Treadmill_kg;
    VO2Bike_mLmin = other.VO2Bike_mLmin;
    VO2Treadmill_mLmin = other.VO2Treadmill_mLmin;
    VO2HRBike = other.VO2HRBike;
    VO2HRTreadmill = other.VO2HRTreadmill;
    Calc74Bike = other.Calc74Bike;
    Calc74Treadmill = other.Calc74Treadmill;
    REE_KCalDay = other.REE_KCalDay;
    REE_m2hr = other.REE_m2hr;
    VCO2Bike = other.VCO2Bike;
    VCO2Treadmill = other.VCO2Treadmill;
    TrueO2Bike = other.TrueO2Bike;
    TrueO2Treadmill = other.TrueO2Treadmill;
    TrueCO2Bike = other.TrueCO2Bike;
    TrueCO2Treadmill = other.TrueCO2Treadmill;
    VEVO2Bike = other.VEVO2Bike;
    VEVO2Treadmill = other.VEVO2Treadmill;
    VEVCO2Bike = other.VEVCO2Bike;
    VEVCO2Treadmill = other.VEVCO2Treadmill;
    Speed_KPH = other.Speed_KPH;
    BikeWatts = other.BikeWatts;
    TreadmillWatts = other.TreadmillWatts;
    m_visitKey = other.m_visitKey;
}

// The test pointer survives, so a cleared object still reads the script type of the same test,
// with each value now 0.
void QVXGXPredicteds::Clear()
{
    QVXDomainObject::Clear();
    m_key.Clear();
    BP_systolic = 0.0;
    HR = 0.0;
    METSBike = 0.0;
    METSTreadmill = 0.0;
    RatePresPd = 0.0;
    VE_BTPS = 0.0;
    VO2Bike_kg = 0.0;
    VO2Treadmill_kg = 0.0;
    VO2Bike_mLmin = 0.0;
    VO2Treadmill_mLmin = 0.0;
    VO2HRBike = 0.0;
    VO2HRTreadmill = 0.0;
    Calc74Bike = 0.0;
    Calc74Treadmill = 0.0;
    REE_KCalDay = 0.0;
    REE_m2hr = 0.0;
    VCO2Bike = 0.0;
    VCO2Treadmill = 0.0;
    TrueO2Bike = 0.0;
    TrueO2Treadmill = 0.0;
    TrueCO2Bike = 0.0;
    TrueCO2Treadmill = 0.0;
    VEVO2Bike = 0.0;
    VEVO2Treadmill = 0.0;
    VEVCO2Bike = 0.0;
    VEVCO2Treadmill = 0.0;
    Speed_KPH = 0.0;
    BikeWatts = 0.0;
    TreadmillWatts = 0.0;
    m_visitKey.Clear();
}

int32_t QVXGXPredicteds::GetScriptType() const
{
    // A missing test is reported and answered with a substitute type instead of dereferencing
    // null.
    if (m_GXTest == nullptr)
    {
        QVX_REPORT("GX Test not initialized.");
        return NoTestScriptType;
    }
    return m_GXTest->GetScriptType();
}

// Script types 0 and 12 give the bicycle value and 4 the treadmill value. Type 10 matches neither
// and gives 0, which a caller cannot tell from a stored 0.
double QVXGXPredicteds::ByDevice(double bikeValue, double treadmillValue) const
{
    const int32_t scriptType = GetScriptType();
    if (IsOneOf(scriptType, BIKE_SCRIPT_TYPES))
        return bikeValue;
    if (scriptType == TREADMILL_SCRIPT_TYPE)
        return treadmillValue;
    return 0.0;
}

double QVXGXPredicteds::GetMETs() const
{
    return ByDevice(METSBike, METSTreadmill);
}

double QVXGXPredicteds::GetVO2Kg() const
{
    return ByDevice(VO2Bike_kg, VO2Treadmill_kg);
}

double QVXGXPredicteds::GetVO2() const
{
    return ByDevice(VO2Bike_mLmin, VO2Treadmill_mLmin);
}

double QVXGXPredicteds::GetVO2HR() const
{
    return ByDevice(VO2HRBike, VO2HRTreadmill);
}

double QVXGXPredicteds::GetCalc74Value() const
{
    return ByDevice(Calc74Bike, Calc74Treadmill);
}

double QVXGXPredicteds::GetVCO2() const
{
    return ByDevice(VCO2Bike, VCO2Treadmill);
}

double QVXGXPredicteds::GetTrueO2() const
{
    return ByDevice(TrueO2Bike, TrueO2Treadmill);
}

double QVXGXPredicteds::GetTrueCO2() const
{
    return ByDevice(TrueCO2Bike, TrueCO2Treadmill);
}

double QVXGXPredicteds::GetVEVO2() const
{
    return ByDevice(VEVO2Bike, VEVO2Treadmill);
}

double QVXGXPredicteds::GetVEVCO2() const
{
    return ByDevice(VEVCO2Bike, VEVCO2Treadmill);
}

double QVXGXPredicteds::GetWatts() const
{
    return ByDevice(BikeWatts, TreadmillWatts);
}

// Types 10 and 11 get a value here although ByDevice gives them 0, so a test can have a predicted
// ventilation and no predicted VO2.
double QVXGXPredicteds::GetVE() const
{
    return IsOneOf(GetScriptType(), VE_AND_HR_SCRIPT_TYPES) ? VE_BTPS : 0.0;
}

double QVXGXPredicteds::GetHR() const
{
    // Uses the same list as GetVE, so both predictions appear or drop to 0 together.
    return IsOneOf(GetScriptType(), VE_AND_HR_SCRIPT_TYPES) ? HR : 0.0;
}
