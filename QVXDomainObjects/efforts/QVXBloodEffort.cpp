/*
 * Holds the values of one blood sample and derives the dependent ones from them. Access by
 * variable id goes through two lookups that turn an id into a pointer to member, so reading and
 * writing share one mapping. ComputeVariables overwrites the held values in place, in an order
 * where later steps read what earlier ones stored, and leaves the shunt to ComputeShunt at the
 * end. Pressures are held in kPa and converted to mmHg for the equations.
 */
#include "QVXBloodEffort.h"

#include "QVXAssert.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <cmath>

QVXBloodEffort::QVXBloodEffort()
{
    SetTestType(PF_TEST_TYPE_Blood);
    QVXBloodEffort::Clear();
}

void QVXBloodEffort::Clear()
{
    // The base part is cleared first; the manual mark and the test type are set after it, so they
    // hold whatever the base leaves behind.
    QVXPFEffort::Clear();
    SetEffortManual(true);
    m_values = Values{};
    SetTestType(PF_TEST_TYPE_Blood);
}

// Ids have gaps (157 and 169, for example), and such an id yields null, which GetVariable and
// SetVariable pass on to be reported as invalid.
double QVXBloodEffort::Values::*QVXBloodEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 152:
        return &Values::FIO2;
    case 153:
        return &Values::PaO2;
    case 154:
        return &Values::PaCO2;
    case 155:
        return &Values::pH;
    case 156:
        return &Values::Hgb;
    case 158:
        return &Values::BaseExcess;
    case 159:
        return &Values::SvO2;
    case 160:
        return &Values::CaO2;
    case 161:
        return &Values::PAaO2;
    case 162:
        return &Values::MetHb;
    case 163:
        return &Values::COHb;
    case 164:
        return &Values::Temperature;
    case 165:
        return &Values::SaO2;
    case 166:
        return &Values::QspQt;
    case 167:
        return &Values::HCO3;
    case 168:
        return &Values::PAO2Alv;
    case 170:
        return &Values::HCT;
    case 198:
        return &Values::HgbGmL;
    case 219:
        return &Values::CvaCO2;
    case 220:
        return &Values::HgbFX;
    case 221:
        return &Values::CavO2;
    case 222:
        return &Values::PavO2;
    case 234:
        return &Values::PvO2;
    case 235:
        return &Values::vpH;
    case 236:
        return &Values::CvP;
    case 237:
        return &Values::Lactate;
    case 239:
        return &Values::PvCO2;
    case 240:
        return &Values::CvO2;
    default:
        return nullptr;
    }
}

// An id missing here is not necessarily invalid: it may be a plain entered value, which counts as
// manual.
bool QVXBloodEffort::Values::*QVXBloodEffort::ManualFlag(int variableId)
{
    switch (variableId)
    {
    case 158:
        return &Values::BaseExcessManual;
    case 159:
        return &Values::SvO2Manual;
    case 160:
        return &Values::CaO2Manual;
    case 165:
        return &Values::SaO2Manual;
    case 166:
        return &Values::QspQtManual;
    case 167:
        return &Values::HCO3Manual;
    case 168:
        return &Values::PAO2AlvManual;
    case 240:
        return &Values::CvO2Manual;
    default:
        return nullptr;
    }
}

double QVXBloodEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid blood variable: %d.",
                           variableId);
}

void QVXBloodEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid blood variable: %d.",
                     variableId, value);
}

void QVXBloodEffort::SetVariableManual(int variableId, bool manual)
{
    bool Values::*flag = ManualFlag(variableId);
    if (flag != nullptr)
    {
        m_values.*flag = manual;
        return;
    }
    // Setting the flag of a value without one asks for what already holds, so only clearing it is
    // reported.
    if (!manual)
        QVX_REPORT("Variable: %d not manually entered.", variableId);
}

bool QVXBloodEffort::IsVariableManual(int variableId) const
{
    bool Values::*flag = ManualFlag(variableId);
    return flag == nullptr || m_values.*flag;
}

namespace
{
constexpr double WaterVapourPressure = 47.0; // mmHg at 37 °C
// Pressures are stored in kPa; the equations work in mmHg.
constexpr int32_t PaO2Id = 153;
constexpr int32_t PaCO2Id = 154;
constexpr int32_t PAO2AlvId = 168;
constexpr int32_t PvO2Id = 234;
constexpr int32_t PvCO2Id = 239;
// Dissolved O2, mL/dL per mmHg.
constexpr double DissolvedO2 = 0.0031;

double ToMillimetresOfMercury(int32_t variableId, double kilopascals)
{
    // The factor comes from the definition of the variable, so the id must be that of the value
    // being converted.
    QVXVariable variable;
    variable.SetVariableId(variableId);
    return variable.ConvertUnits(kilopascals, QVXVariable::SI, QVXVariable::Conventional);
}

double ToKilopascals(int32_t variableId, double millimetresOfMercury)
{
    QVXVariable variable;
    variable.SetVariableId(variableId);
    return variable.ConvertUnits(millimetresOfMercury, QVXVariable::Conventional, QVXVariable::SI);
}

// The temperature term of the virtual PO2's exponent.
double TemperatureExponent(double temperature)
{
    // Zero at 37 °C. At 39 °C it is -0.048, which scales the PO2 by 10^-0.048, about 0.895.
    return 0.024 * (37.0 - temperature);
}

// The CO2 and pH terms of the virtual PO2's exponent, PCO2 in mmHg.
double AcidBaseExponent(double PCO2, double pH)
{
    // Zero at a PCO2 of 40 and a pH of 7.4. PCO2 must be above 0 because of the logarithm; callers
    // check that first.
    return 0.06 * (std::log10(40.0) - std::log10(PCO2)) + 0.4 * (pH - 7.4);
}
} // namespace

double QVXBloodEffort::KelmanSaturation(double x)
{
    // The virtual PO2 is the measured one shifted to standard temperature, pH and PCO2. For x =
    // 100 the quotient is about 0.975; for x = 0 it is 0.
    const double numerator = x * x * x * x - 67.073989 * x * x * x + 2121.401 * x * x - 8532.2289 * x;
    const double denominator =
        x * x * x * x - 67.104406 * x * x * x + 2396.1674 * x * x - 31346.258 * x + 935960.87;
    return numerator / denominator;
}

void QVXBloodEffort::ComputeVariables(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit does not exist.");
        return;
    }
    Values& v = m_values;
    const double barometricPressure = visit->GetBarPress();

    // HgbGmL wins when both are filled: 150 there sets Hgb to 15.0. Only when it is 0 does Hgb
    // fill it in the other direction.
    if (v.HgbGmL != 0.0)
        v.Hgb = v.HgbGmL * 0.1;
    else if (v.Hgb != 0.0)
        v.HgbGmL = v.Hgb * 10.0;

    const double PaCO2 = ToMillimetresOfMercury(PaCO2Id, v.PaCO2);
    const double PaO2 = ToMillimetresOfMercury(PaO2Id, v.PaO2);
    const double PvO2 = ToMillimetresOfMercury(PvO2Id, v.PvO2);
    const bool PaCO2InRange = PaCO2 > 0.0 && PaCO2 <= 100.0;

    // Alveolar gas equation with a respiratory quotient of 0.8, hence 0.0125 = 0.01 / 0.8. With
    // 760 mmHg, FIO2 21 and PaCO2 40 it gives 713 * 0.21 - 40 * 1.1975, about 101.8 mmHg.
    if (PaCO2InRange && !v.PAO2AlvManual)
    {
        const double alveolarPO2 = (barometricPressure - WaterVapourPressure) * v.FIO2 * 0.01 -
                                   PaCO2 * ((100.0 - v.FIO2) * 0.0125 + v.FIO2 * 0.01);
        v.PAO2Alv = ToKilopascals(PAO2AlvId, alveolarPO2);
    }

    // Base excess reads the bicarbonate just computed, or the entered one if that is manual, so
    // the order matters. For pH 7.4 and PaCO2 40, HCO3 is about 24.7 and the base excess about
    // 0.2.
    if (v.pH >= 6.9 && v.pH <= 8.0 && PaCO2InRange)
    {
        if (!v.HCO3Manual)
            v.HCO3 = 0.031 * PaCO2 * std::pow(10.0, v.pH - 6.1);
        if (!v.BaseExcessManual)
            v.BaseExcess = 0.775 * v.HCO3 + 26.88 * v.pH - 217.9;
    }

    if (!v.SaO2Manual)
    {
        // A temperature of 0 means not entered and adds no correction; fed into the formula it
        // would raise the exponent by 0.888.
        double exponent = v.Temperature > 0.0 ? TemperatureExponent(v.Temperature) : 0.0;
        if (PaCO2 > 0.0)
            exponent += AcidBaseExponent(PaCO2, v.pH);
        const double virtualPO2 = PaO2 * std::pow(10.0, exponent);
        v.SaO2 = 100.0 * KelmanSaturation(virtualPO2);
    }

    // The venous saturation before the contents that use it, so that a
    // second calculation gives what the first gave.
    const double PvCO2 = ToMillimetresOfMercury(PvCO2Id, v.PvCO2);
    // Without a venous PO2, PCO2 and pH the saturation keeps its former value instead of being
    // computed from zeros.
    if (!v.SvO2Manual && v.PvO2 != 0.0 && PvCO2 > 0.0 && v.vpH != 0.0)
    {
        double exponent = v.Temperature != 0.0 ? TemperatureExponent(v.Temperature) : 0.0;
        exponent += AcidBaseExponent(PvCO2, v.vpH);
        const double virtualPO2 = PvO2 * std::pow(10.0, exponent);
        // MetHb and COHb are percentages and come off as points: 75 with 1 and 2 gives 72.
        v.SvO2 = 100.0 * KelmanSaturation(virtualPO2) - v.MetHb - v.COHb;
    }

    // Each content is the bound O2 plus the dissolved O2. With HgbFX 1.34, saturation 97.5, Hgb 15
    // and PaO2 100 the arterial one is 19.6 + 0.31, about 19.9 mL/dL.
    if (v.Hgb >= 5.0 && v.Hgb <= 30.0)
    {
        if (!v.CvO2Manual)
            v.CvO2 = v.HgbFX * v.SvO2 * v.Hgb * 0.01 + DissolvedO2 * PvO2;
        if (!v.CaO2Manual)
            v.CaO2 = v.HgbFX * v.SaO2 * v.Hgb * 0.01 + DissolvedO2 * PaO2;
    }

    // A first operand of 0 counts as absent and leaves the former difference standing. The two
    // pressure differences use the stored kPa values, not the mmHg copies.
    if (v.PAO2Alv != 0.0)
        v.PAaO2 = v.PAO2Alv - v.PaO2;
    if (v.PaO2 != 0.0)
        v.PavO2 = v.PaO2 - v.PvO2;
    if (v.CaO2 != 0.0)
        v.CavO2 = v.CaO2 - v.CvO2;

    // Must come last: it reads the alveolar PO2, both contents and their difference as updated
    // above.
    if (!v.QspQtManual)
        ComputeShunt(barometricPressure, PaO2, PaCO2);

    SetModified(true);
}

// The shunt is (Cc - Ca) / (Cc - Cv), with Cc the O2 content of end-capillary blood. Contents of
// 20, 19 and 15 give 20 percent. The branches differ in how they estimate Cc.
void QVXBloodEffort::ComputeShunt(double barometricPressure, double PaO2, double PaCO2)
{
    Values& v = m_values;
    // A fraction whose denominator is 0 is not computed: the shunt keeps
    // what it holds.
    auto setShunt = [&v](double numerator, double denominator)
    {
        if (denominator != 0.0)
            v.QspQt = 100.0 * numerator / denominator;
    };

    if (v.FIO2 < 100.0 && v.Hgb != 0.0)
    {
        double endCapillaryContent = 0.0;
        // Above this arterial PO2 the capillary haemoglobin is taken as fully saturated.
        if (PaO2 > 150.0)
        {
            endCapillaryContent = v.HgbFX * v.Hgb + DissolvedO2 * PaO2;
        }
        else
        {
            const double alveolarPO2 = ToMillimetresOfMercury(PAO2AlvId, v.PAO2Alv);
            // COHb lowers the attainable saturation, with 1.5 percent assumed when none is
            // entered. With COHb 3 and an alveolar PO2 of 120 it is 1 - 0.03 - 0.02 = 0.95.
            double saturation = 1.0 - (v.COHb != 0.0 ? v.COHb * 0.01 : 0.015);
            if (alveolarPO2 > 125.0 && alveolarPO2 <= 150.0)
                saturation -= 0.01;
            else if (alveolarPO2 > 100.0 && alveolarPO2 <= 125.0)
                saturation -= 0.02;
            // At or below 100 mmHg no capillary saturation is estimated, and the shunt keeps its
            // value.
            if (alveolarPO2 <= 100.0 || saturation <= 0.0)
                return;
            endCapillaryContent = v.HgbFX * v.Hgb * saturation + DissolvedO2 * PaO2;
        }
        setShunt(endCapillaryContent - v.CaO2, endCapillaryContent - v.CvO2);
    }
    else if (v.FIO2 == 100.0)
    {
        if (v.Hgb != 0.0)
        {
            // On pure oxygen the alveolar PO2 is what water vapour and CO2 leave: 760 - 47 - 40 =
            // 673 mmHg.
            const double endCapillaryContent =
                v.HgbFX * v.Hgb + DissolvedO2 * (barometricPressure - WaterVapourPressure - PaCO2);
            setShunt(endCapillaryContent - v.CaO2, endCapillaryContent - v.CvO2);
        }
        else if (PaO2 > 150.0)
        {
            // Without haemoglobin only dissolved O2 is compared, and CavO2 completes the
            // denominator, since Cc - Cv = (Cc - Ca) + (Ca - Cv). With 673 against a PaO2 of 500
            // and CavO2 5, the shunt is 0.536 / 5.536, about 9.7 percent.
            const double alveolarExcess =
                DissolvedO2 * (barometricPressure - WaterVapourPressure - PaCO2 - PaO2);
            setShunt(alveolarExcess, alveolarExcess + v.CavO2);
        }
    }
}
