#include "QVXPlethEffort.h"

#include "QVXAssert.h"
#include "QVXPatient.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <cmath>

namespace
{
// What a cleared effort records as the kind of its source.
constexpr int32_t DEFAULT_SOURCE_TYPE = 1;

// Water-vapour pressure at body temperature, mmHg: the gas in the lungs is
// saturated, so only the dry part of the barometric pressure is compressed.
constexpr double WATER_VAPOUR_PRESSURE = 47.0;
// cmH2O per mmHg, as the mouth pressure is measured in cmH2O.
constexpr double CMH2O_PER_MMHG = 1.36;
// Litres of body per kilogram (a body density of 1.07 kg/L).
constexpr double BODY_LITRES_PER_KG = 0.9345794392523364;
constexpr double LITRES_PER_MILLILITRE = 0.001;
constexpr double MILLILITRES_PER_LITRE = 1000.0;
// An open-shutter line no steeper than this gives no resistance.
constexpr double SMALLEST_OPEN_SLOPE = 0.3;

// Mode 0 of GetStageBestValues: the same time, else the same stage; mode 1
// the other way round.
constexpr int MATCH_TIME_THEN_STAGE = 0;
constexpr int MATCH_STAGE_THEN_TIME = 1;
constexpr int FRC_FRCN2 = 60;
} // namespace

QVXPlethEffort::QVXPlethEffort()
{
    Clear();
}

void QVXPlethEffort::Clear()
{
    QVXPFEffort::Clear();
    SetTestType(PF_TEST_TYPE_Pleth);
    m_sourceType = DEFAULT_SOURCE_TYPE;
    m_closedSourceData.Clear();
    m_openSourceData.Clear();
    m_SVCSourceData.Clear();
    m_rawSelected = false;
    m_tgvSelected = false;
    m_results.fill(0.0);
    m_manualFitLines.fill(0.0);
    m_externalResistance = 0.0;
    m_boxVolume = 0.0;
    m_autoFitLines.fill(0.0);
    m_switchInErrorMl = 0.0;
    m_inspiratoryCapacity = 0.0;
    m_expiratoryReserveVolume = 0.0;
    m_vitalCapacity = 0.0;
}

bool QVXPlethEffort::IsSelected(int flagIndex) const
{
    switch (flagIndex)
    {
    case 0:
        return QVXPFEffort::IsSelected(0);
    case RAWFlag:
        return m_rawSelected;
    case TGVFlag:
        return m_tgvSelected;
    default:
        QVX_REPORT("Invalid pleth select flag index: %d.", flagIndex);
        return false;
    }
}

void QVXPlethEffort::SetSelected(bool selected, int flagIndex)
{
    switch (flagIndex)
    {
    case 0:
        // The effort's own flag follows the RAW and TGV flags; it cannot be
        // cleared on its own.
        QVXPFEffort::SetSelected(true, 0);
        return;
    case RAWFlag:
        m_rawSelected = selected;
        break;
    case TGVFlag:
        m_tgvSelected = selected;
        break;
    default:
        QVX_REPORT("Invalid pleth select flag index: %d.", flagIndex);
        break;
    }
    QVXPFEffort::SetSelected(m_rawSelected || m_tgvSelected || GetEffortRpLp() != 0, 0);
}

const double* QVXPlethEffort::FindVariable(int variableId) const
{
    if (variableId >= VPant && variableId <= VPantFreq)
        return &m_results[static_cast<size_t>(variableId - VPant)];
    if (variableId >= PlethClosedOffset && variableId <= PlethOpenESlope)
        return &m_manualFitLines[static_cast<size_t>(variableId - PlethClosedOffset)];
    switch (variableId)
    {
    case SwitchInError:
        return &m_switchInErrorMl;
    case VCSVC:
        return &m_vitalCapacity;
    case ICSVC:
        return &m_inspiratoryCapacity;
    case ERVSVC:
        return &m_expiratoryReserveVolume;
    default:
        return nullptr;
    }
}

double QVXPlethEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindVariable(variableId), "Invalid pleth variable: %d.", variableId);
}

void QVXPlethEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindVariable(variableId), "Invalid pleth variable: %d.", variableId, value);
}

void QVXPlethEffort::CopyFitsAndSourceData(const QVXPlethEffort& other)
{
    m_manualFitLines = other.m_manualFitLines;
    m_autoFitLines = other.m_autoFitLines;
    m_closedSourceData = other.m_closedSourceData;
    m_openSourceData = other.m_openSourceData;
    m_SVCSourceData = other.m_SVCSourceData;
}

void QVXPlethEffort::ClearFitsAndSourceData()
{
    m_closedSourceData.Clear();
    m_openSourceData.Clear();
    m_SVCSourceData.Clear();
    m_manualFitLines.fill(0.0);
    m_autoFitLines.fill(0.0);
}

double QVXPlethEffort::ResistanceOf(int variableId, double openSlope) const
{
    if (std::fabs(openSlope) <= SMALLEST_OPEN_SLOPE)
        return 0.0;
    // Mouth pressure per box change over flow per box change: pressure per
    // flow, in cmH2O/L/s, stored in kPa/L/s.
    const double resistance =
        std::fabs(m_manualFitLines[ClosedSlope] / openSlope) * MILLILITRES_PER_LITRE - m_externalResistance;
    QVXVariable definition;
    definition.SetVariableId(variableId);
    return definition.ConvertUnits(resistance, QVXVariable::Conventional, QVXVariable::SI);
}

void QVXPlethEffort::ComputeVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    if (!GetEffortManual())
    {
        if (GetEffortTypeID() == KindPredicted)
            return;
        const QVXPatient* patient = visit->GetPatient();
        const bool syringe = patient != nullptr && patient->GetSyringeFlag() != 0;

        // The switch-in correction entered, else the one the previous
        // calculation found, so a recalculation keeps it.
        double switchInCorrection = 0.0;
        if (m_switchInErrorMl != 0.0)
            switchInCorrection = m_switchInErrorMl * LITRES_PER_MILLILITRE;
        else if (Result(TGVPleth) != 0.0 && !syringe)
            switchInCorrection = Result(TGVPleth) - Result(VPant);

        // Boyle's law: the volume is the alveolar pressure over the mouth
        // pressure change per box volume change.
        const double closedSlope = m_manualFitLines[ClosedSlope];
        double panting = 0.0;
        if (closedSlope != 0.0)
        {
            double pressure = visit->GetBarPress();
            if (!syringe)
                pressure -= WATER_VAPOUR_PRESSURE;
            panting = pressure * CMH2O_PER_MMHG / std::fabs(closedSlope) * LITRES_PER_MILLILITRE;
            // The body takes up part of the box.
            if (m_boxVolume > 0.0)
                panting = (m_boxVolume - visit->GetWeight() * BODY_LITRES_PER_KG) / m_boxVolume * panting;
        }
        Result(VPant) = panting;
        Result(TGVPleth) = switchInCorrection + panting;

        Result(Raw) = ResistanceOf(Raw, m_manualFitLines[OpenSlope]);
        Result(RawInspiratory) = ResistanceOf(RawInspiratory, m_manualFitLines[OpenISlope]);
        Result(RawExpiratory) = ResistanceOf(RawExpiratory, m_manualFitLines[OpenESlope]);
        Result(Gaw) = Result(Raw) != 0.0 ? 1.0 / Result(Raw) : 0.0;
        Result(sGaw) = panting != 0.0 ? Result(Gaw) / panting : 0.0;
        Result(sRaw) = panting * Result(Raw);
        SetModified(true);
    }
    ComputeCrossTestVariables(visit);
}

void QVXPlethEffort::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    if (!GetEffortManual())
    {
        LookupCrossTestVariables(visit);
        const double thoracicGasVolume = Result(TGVPleth);
        Result(RVPleth) = thoracicGasVolume > 0.0 && m_expiratoryReserveVolume > 0.0
                              ? thoracicGasVolume - m_expiratoryReserveVolume
                              : 0.0;
        Result(TLCPleth) =
            Result(RVPleth) > 0.0 && m_vitalCapacity > 0.0 ? Result(RVPleth) + m_vitalCapacity : 0.0;

        // Gas the washout does not reach.
        double washoutFRC = 0.0;
        if (const QVXPFEffort* washout =
                visit->GetFRCEfforts().GetStageBestValues(this, MATCH_TIME_THEN_STAGE))
            washout->GetVariable(FRC_FRCN2, washoutFRC);
        Result(TrappGas) =
            thoracicGasVolume != 0.0 && washoutFRC != 0.0 ? thoracicGasVolume - washoutFRC : 0.0;
    }
    Result(RVTLCPl) = Result(TLCPleth) > 0.0 ? Result(RVPleth) / Result(TLCPleth) * 100.0 : 0.0;
    SetModified(true);
}

void QVXPlethEffort::LookupCrossTestVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    if (GetEffortManual())
        return;
    const QVXPFEffort* SVCEffort = visit->GetSVCEfforts().GetStageBestValues(
        this, GetEffortArtificial() != 0 ? MATCH_STAGE_THEN_TIME : MATCH_TIME_THEN_STAGE);
    m_inspiratoryCapacity = SVCEffort != nullptr ? SVCEffort->GetVariable(ICSVC) : 0.0;
    m_expiratoryReserveVolume = SVCEffort != nullptr ? SVCEffort->GetVariable(ERVSVC) : 0.0;
    m_vitalCapacity = SVCEffort != nullptr ? SVCEffort->GetVariable(VCSVC) : 0.0;
}
