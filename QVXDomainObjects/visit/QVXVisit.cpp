/*
 * Resets, checks and answers questions about one visit held in memory. Clear sets the defaults
 * that both constructors build on; Validate then judges the filled fields in a fixed order and
 * stops at the first failure. IsModified and MarkAsNew reach down into the log, the efforts
 * collections and the gas-exchange test. BMI and BSA do not follow a new weight or height until
 * CalculateBMIAndBSA runs, whereas GetAge counts afresh on each call. The exercise flags, together
 * with the test's own release state, decide which exercise settings may still change.
 */
#include "QVXVisit.h"

#include "QVXAssert.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatient.h"

#include <cmath>

namespace
{
const std::string DEFAULT_QRSPT_CODE = "B1111111";
constexpr float DEFAULT_TEMPERATURE_CELSIUS = 22.0f;
constexpr float DEFAULT_BAR_PRESS_MMHG = 740.0f;
constexpr float DEFAULT_HUMIDITY_PERCENT = 30.0f;
constexpr uint8_t DEFAULT_QUESTIONNAIRE_ANSWER = 1;

// Body-measurement limits: 90 inches and 900 pounds.
constexpr float MAXIMUM_HEIGHT_CM = 228.6f;
// 900 lb × 0.45359 = 408.23 kg. The limit itself still passes, as the height limit does.
constexpr float MAXIMUM_WEIGHT_KG = 408.23f;
// Bounds both the years smoked and the years since quitting.
constexpr float MAXIMUM_SMOKING_YEARS = 130.0f;
constexpr float MAXIMUM_PACKS_A_DAY = 50.0f;
// Tobacco answers that need no smoking history.
constexpr uint8_t TOBACCO_NEVER = 1;
constexpr uint8_t TOBACCO_NO_ANSWER = 5;

// About 1 / 365.25, in single precision as ages have always been counted.
constexpr float YEARS_PER_DAY = 0.0027378509f;
// The age of a patient without a usable birthday.
constexpr double UNKNOWN_AGE = 1.0;

// Heights up to 20 cm give no BMI.
constexpr double MINIMUM_BMI_HEIGHT_M = 0.2;
constexpr double DUBOIS_FACTOR = 0.007184;
constexpr double DUBOIS_WEIGHT_EXPONENT = 0.425;
constexpr double DUBOIS_HEIGHT_EXPONENT = 0.725;

constexpr int SECONDS_PER_DAY = 24 * 60 * 60;

// The lot number is optional: an empty one passes, as do 6 to 8 characters. Only the length is
// judged here, not the characters.
bool IsValidLotNumberLength(size_t length)
{
    return length == 0 || length == 6 || length == 7 || length == 8;
}

// Both times must be valid.
double DaysBetween(const QVXOleDateTime& from, const QVXOleDateTime& to)
{
    // Dividing as double keeps part days: 36 hours give 1.5. The result is negative when the
    // second time is the earlier one.
    return static_cast<double>((to.ToSysSeconds() - from.ToSysSeconds()).count()) / SECONDS_PER_DAY;
}
} // namespace

// Shared by all visits; atomic so that one thread may set it while others read it.
std::atomic<int32_t> QVXVisit::s_LLULNCalcAlgorithm{1};

QVXVisit::QVXVisit()
{
    Clear();
}

// Delegating first is what gives the predicted values this visit's own test and the QRSPT check
// mode its 0; the assignment then leaves both alone. The patient pointer is copied as it is, so
// both visits refer to the same patient.
QVXVisit::QVXVisit(const QVXVisit& other) : QVXVisit()
{
    // The assignment keeps the predicted values on this visit's own test.
    *this = other;
}

void QVXVisit::Clear()
{
    m_lungVolumeEfforts.clear();
    m_visitDateTime = QVXOleDateTime();
    m_key.Clear();
    m_GXPredicteds.Clear();
    // The test is a member, so its address holds for the life of the visit. Clearing the test
    // further down happens in place and leaves this pointer right.
    m_GXPredicteds.SetGXTest(&m_GXTest);
    m_doctor.Clear();
    m_doctor2.Clear();
    m_doctor3.Clear();
    m_technician.Clear();
    m_site.Clear();
    m_protocol.Clear();
    m_visitLog.Clear();
    m_room.clear();
    m_diagnosis.clear();
    m_comments.clear();
    m_postComm.clear();
    m_medication.clear();
    m_occuExpos.clear();
    m_illness.clear();
    m_PFConsult.clear();
    m_coughID = DEFAULT_QUESTIONNAIRE_ANSWER;
    m_wheezeID = DEFAULT_QUESTIONNAIRE_ANSWER;
    m_dyspneaID = DEFAULT_QUESTIONNAIRE_ANSWER;
    m_tobaccoID = DEFAULT_QUESTIONNAIRE_ANSWER;
    m_FVCEfforts.Clear();
    m_plethEfforts.Clear();
    m_SVCEfforts.Clear();
    m_MVVEfforts.Clear();
    m_MIPMEPEfforts.Clear();
    m_dynamicEfforts.Clear();
    m_P100Efforts.Clear();
    m_staticEfforts.Clear();
    m_FRCEfforts.Clear();
    m_DLCOEfforts.Clear();
    m_SBN2Efforts.Clear();
    m_deltaCO2Efforts.Clear();
    m_FOTEfforts.Clear();
    m_strapRawEfforts.Clear();
    m_strapTGVEfforts.Clear();
    m_bloodEfforts.Clear();
    m_GXTest.Clear();
    m_weight = 0.0f;
    m_height = 0.0f;
    m_armSpan = 0.0f;
    m_BSA = 0.0f;
    m_BMI = 0.0f;
    m_age = 0.0f;
    m_yearsSmoke = 0.0f;
    m_quitYears = 0.0f;
    m_packaDay = 0.0f;
    m_packYears = 0.0f;
    m_lastPFProtocolStageIndex = 0;
    // Only forgotten, not deleted, because the visit borrows it. Set the patient again after a
    // Clear: without one GetAge answers 1 and Validate applies the body-measurement rules even to
    // a syringe's visit.
    m_patient = nullptr;
    m_temperature = DEFAULT_TEMPERATURE_CELSIUS;
    m_barPress = DEFAULT_BAR_PRESS_MMHG;
    m_humidity = DEFAULT_HUMIDITY_PERCENT;
    m_leanBodyMass = 0.0f;
    for (std::string& text : m_auxData)
        text.clear();
    m_QRSPTCode = DEFAULT_QRSPT_CODE;
    m_QRSPTLotNumber.clear();
    m_DTXName.clear();
    m_testFlags.fill(0);
    m_exerciseTest = 0;
    m_trend = 1;
    // Back to 0 only here or through its setter; IsModified can only raise it.
    m_copyToQueryDB = 0;
    m_posted = 0;
    m_postedDateTime = QVXOleDateTime();
    m_requestDateTime = QVXOleDateTime();
    m_account.clear();
    m_reviewStatus.Clear();
    m_calibrationRecord.Clear();
    m_calibrationWorkstationKey.Clear();
    m_calibrationDateTime = QVXOleDateTime();
    m_studyKey.Clear();
    m_keepStageKind = false;
    m_patVisitGUID.clear();
    m_graphs.Free();
    QVXDomainObject::Clear();
}

// The error describes the first failure alone, so the order of the checks decides what the user is
// told when several things are wrong.
bool QVXVisit::Validate(QVXValidationError& error) const
{
    if (!m_visitLog.Validate(error))
        return false;

    // Stage entries name protocol stages in non-decreasing stage order.
    const std::vector<QVXPFProtocolStage>& stages = m_protocol.GetStages().GetItems();
    // Position of the last stage matched. With stages A, B, C, a log of A, A, C passes, since
    // repeating and skipping are allowed; a B after that C fails, because the search no longer
    // looks back.
    size_t stagePosition = 0;
    const std::vector<QVXVisitLogEntry>& entries = m_visitLog.GetItems();
    for (size_t entryIndex = 0; entryIndex < entries.size(); ++entryIndex)
    {
        const QVXVisitLogEntry& entry = entries[entryIndex];
        if (entry.GetType() != QVXVisitLogEntry::ProtocolStageStarted)
            continue;
        size_t found = stagePosition;
        while (found < stages.size() && stages[found].GetLabel() != entry.GetText())
            ++found;
        // A label that the protocol does not contain ends here too, with the same error as a stage
        // out of order.
        if (found >= stages.size())
        {
            error.errorCode = StageOutOfOrder;
            // Counts all log entries, not just the stage entries, so it can index the visit log
            // directly.
            error.itemIndex = static_cast<int32_t>(entryIndex);
            return false;
        }
        stagePosition = found;
    }

    // A calibration syringe has no body measurements.
    if (m_patient == nullptr || m_patient->GetSyringeFlag() == 0)
    {
        // A height of 0 passes here as not measured; the check after the arm span then insists on
        // at least one of the two.
        if (m_height < 0.0f || m_height > MAXIMUM_HEIGHT_CM)
        {
            error.errorCode = HeightOutOfRange;
            return false;
        }
        if (m_armSpan < 0.0f)
        {
            error.errorCode = ArmSpanNegative;
            return false;
        }
        if (m_armSpan == 0.0f && m_height == 0.0f)
        {
            error.errorCode = ArmSpanAndHeightMissing;
            return false;
        }
        // Nothing can stand in for the weight, so 0 is already out of range.
        if (m_weight <= 0.0f || m_weight > MAXIMUM_WEIGHT_KG)
        {
            error.errorCode = WeightOutOfRange;
            return false;
        }
        if (m_leanBodyMass < 0.0f)
        {
            error.errorCode = LeanBodyMassNegative;
            return false;
        }
    }

    if (m_QRSPTCheckMode.value == QRSPTChecksOn)
    {
        if (!IsValidCheckLetterID(m_QRSPTCode))
        {
            error.errorCode = QRSPTCodeInvalid;
            return false;
        }
        if (!IsValidLotNumberLength(m_QRSPTLotNumber.size()))
        {
            error.errorCode = QRSPTLotNumberInvalid;
            return false;
        }
    }

    // Both year ranges are checked whatever the tobacco answer. The missing-value checks below can
    // therefore compare with exactly 0, as negatives have already been turned away.
    if (m_quitYears < 0.0f || m_quitYears > MAXIMUM_SMOKING_YEARS)
    {
        error.errorCode = QuitYearsOutOfRange;
        return false;
    }
    if (m_yearsSmoke < 0.0f || m_yearsSmoke > MAXIMUM_SMOKING_YEARS)
    {
        error.errorCode = YearsSmokedOutOfRange;
        return false;
    }

    // A current smoker must give both years and packs a day; packs are looked at for this answer
    // only. With 10 years and 0 packs the range check passes and PacksADayMissing is reported.
    if (m_tobaccoID == TobaccoCurrentSmoker)
    {
        if (m_yearsSmoke == 0.0f)
        {
            error.errorCode = YearsSmokedMissing;
            return false;
        }
        if (m_packaDay < 0.0f || m_packaDay > MAXIMUM_PACKS_A_DAY)
        {
            error.errorCode = PacksADayOutOfRange;
            return false;
        }
        if (m_packaDay == 0.0f)
        {
            error.errorCode = PacksADayMissing;
            return false;
        }
    }
    else if (m_tobaccoID != TOBACCO_NEVER && m_tobaccoID != TOBACCO_NO_ANSWER && m_yearsSmoke == 0.0f)
    {
        // Reached, for example, by answer 3 with 0 years: any answer other than 1, 2 and 5 needs a
        // smoking history in years, but no packs.
        error.errorCode = YearsSmokedMissing;
        return false;
    }

    // The array order is the order of reporting. The log is absent because it was validated at the
    // top.
    const QVXDomainObject* const children[] = {
        &m_FVCEfforts,      &m_SVCEfforts,      &m_plethEfforts, &m_FRCEfforts,      &m_DLCOEfforts,
        &m_MVVEfforts,      &m_MIPMEPEfforts,   &m_SBN2Efforts,  &m_deltaCO2Efforts, &m_FOTEfforts,
        &m_strapRawEfforts, &m_strapTGVEfforts, &m_bloodEfforts, &m_GXTest,          &m_dynamicEfforts,
        &m_P100Efforts,     &m_staticEfforts};
    for (const QVXDomainObject* child : children)
        if (!child->Validate(error))
            return false;
    return true;
}

bool QVXVisit::IsModified() const
{
    const QVXDomainObject* const children[] = {
        &m_visitLog,        &m_FVCEfforts,      &m_SVCEfforts,    &m_plethEfforts,  &m_FRCEfforts,
        &m_DLCOEfforts,     &m_MVVEfforts,      &m_MIPMEPEfforts, &m_SBN2Efforts,   &m_bloodEfforts,
        &m_GXTest,          &m_dynamicEfforts,  &m_P100Efforts,   &m_staticEfforts, &m_deltaCO2Efforts,
        &m_strapRawEfforts, &m_strapTGVEfforts, &m_FOTEfforts};
    // Every child is asked, even after one answered.
    bool modified = QVXDomainObject::IsModified();
    // The child stands left of the || on purpose. The other way round, the first true would
    // short-circuit the remaining calls, and a child whose IsModified has an effect of its own, as
    // this one has, would miss it.
    for (const QVXDomainObject* child : children)
        modified = child->IsModified() || modified;
    // A later call that finds nothing modified leaves the 1 standing, so the request outlasts the
    // modified flags.
    if (modified)
        m_copyToQueryDB = 1;
    return modified;
}

void QVXVisit::MarkAsNew()
{
    QVXDomainObject::MarkAsNew();
    QVXDomainObject* const children[] = {
        &m_visitLog,        &m_FVCEfforts,     &m_plethEfforts,    &m_SVCEfforts,    &m_MVVEfforts,
        &m_MIPMEPEfforts,   &m_dynamicEfforts, &m_P100Efforts,     &m_staticEfforts, &m_FRCEfforts,
        &m_DLCOEfforts,     &m_SBN2Efforts,    &m_deltaCO2Efforts, &m_FOTEfforts,    &m_strapRawEfforts,
        &m_strapTGVEfforts, &m_bloodEfforts,   &m_GXTest,          &m_GXPredicteds};
    // Runs after the base class has marked the visit itself, so the visit and its results are
    // inserted together.
    for (QVXDomainObject* child : children)
        child->MarkAsNew();
}

double QVXVisit::GetAge() const
{
    // The fallback of 1 looks just like a real age of 1; a caller that must tell them apart has to
    // check the patient and both dates itself.
    if (m_patient == nullptr)
        return UNKNOWN_AGE;
    const QVXOleDateTime& birthday = m_patient->GetBirthday();
    // Without a visit time there is nothing to count to either.
    if (birthday.GetStatus() != QVXOleDateTime::Status::Valid ||
        m_visitDateTime.GetStatus() != QVXOleDateTime::Status::Valid)
        return UNKNOWN_AGE;
    // Counts average years, not calendar ones: 10,958 days give 30.001 and so 30, while 10,957
    // days give 29.999 and so 29. A visit before the birthday gives a negative age.
    const float years = static_cast<float>(DaysBetween(birthday, m_visitDateTime)) * YEARS_PER_DAY;
    return std::floor(years);
}

// Call it again after changing the weight or height. For 70 kg and 175 cm, BMI is 70 / 1.75² =
// 22.9 and BSA is 0.007184 × 70^0.425 × 175^0.725 = 1.85.
void QVXVisit::CalculateBMIAndBSA()
{
    const double heightMetres = m_height * 0.01;
    // The lower limit also keeps a height of 0 from becoming a division by zero.
    m_BMI = heightMetres > MINIMUM_BMI_HEIGHT_M ? static_cast<float>(m_weight / (heightMetres * heightMetres))
                                                : 0.0f;
    // The powers are calculated as exp(exponent × log), and a logarithm needs a value above 0. BSA
    // has no 20 cm limit, so a very small height can give a BSA but no BMI.
    if (m_height > 0.0f && m_weight > 0.0f)
        m_BSA =
            static_cast<float>(DUBOIS_FACTOR * std::exp(DUBOIS_WEIGHT_EXPONENT * std::log(double(m_weight)) +
                                                        DUBOIS_HEIGHT_EXPONENT * std::log(double(m_height))));
    else
        m_BSA = 0.0f;
}

// The pointer refers to a member of this visit: do not delete it or keep it beyond the visit. A
// new test type needs a case here, or it answers null.
QVXPFEffortsCollection* QVXVisit::GetEffortsCollection(PF_TEST_TYPE test)
{
    switch (test)
    {
    case PF_TEST_TYPE_FVC:
        return &m_FVCEfforts;
    case PF_TEST_TYPE_MVV:
        return &m_MVVEfforts;
    case PF_TEST_TYPE_SVC:
        return &m_SVCEfforts;
    case PF_TEST_TYPE_DLCO:
        return &m_DLCOEfforts;
    case PF_TEST_TYPE_FRC:
        return &m_FRCEfforts;
    case PF_TEST_TYPE_Blood:
        return &m_bloodEfforts;
    case PF_TEST_TYPE_MIPMEP:
        return &m_MIPMEPEfforts;
    case PF_TEST_TYPE_Static:
        return &m_staticEfforts;
    case PF_TEST_TYPE_Dynamic:
        return &m_dynamicEfforts;
    case PF_TEST_TYPE_SBN2:
        return &m_SBN2Efforts;
    case PF_TEST_TYPE_Pleth:
        return &m_plethEfforts;
    case PF_TEST_TYPE_P100:
        return &m_P100Efforts;
    case PF_TEST_TYPE_DeltaCO2:
        return &m_deltaCO2Efforts;
    case PF_TEST_TYPE_StrapRaw:
        return &m_strapRawEfforts;
    case PF_TEST_TYPE_StrapTGV:
        return &m_strapTGVEfforts;
    case PF_TEST_TYPE_FOT:
        return &m_FOTEfforts;
    default:
        return nullptr;
    }
}

std::string QVXVisit::GetVisitAuxData(int number) const
{
    if (number < 1 || number > AuxDataCount)
    {
        QVX_REPORT("Invalid visit auxiliary data number: %d.", number);
        return {};
    }
    // Numbers start at 1 and the array at 0: number 3 reads element 2, the text that GetBodyFatPct
    // returns.
    return m_auxData[static_cast<size_t>(number - 1)];
}

void QVXVisit::SetVisitAuxData(int number, const std::string& text)
{
    if (number < 1 || number > AuxDataCount)
    {
        QVX_REPORT("Invalid visit auxiliary data number: %d.", number);
        return;
    }
    m_auxData[static_cast<size_t>(number - 1)] = text;
}

int32_t QVXVisit::GetTestFlag(TestFlag flag) const
{
    // TestFlagCount is the size of the list and not a flag, so it is rejected as well.
    if (flag < 0 || flag >= TestFlagCount)
    {
        QVX_REPORT("Invalid visit test flag: %d.", static_cast<int>(flag));
        return 0;
    }
    return m_testFlags[static_cast<size_t>(flag)];
}

void QVXVisit::SetTestFlag(TestFlag flag, int32_t value)
{
    if (flag < 0 || flag >= TestFlagCount)
    {
        QVX_REPORT("Invalid visit test flag: %d.", static_cast<int>(flag));
        return;
    }
    m_testFlags[static_cast<size_t>(flag)] = value;
}

// Takes effect for all visits at once, open ones included; the value is stored unchecked.
void QVXVisit::SetLLULNCalcAlgorithm(int32_t algorithm)
{
    s_LLULNCalcAlgorithm = algorithm;
}

int32_t QVXVisit::GetLLULNCalcAlgorithm()
{
    return s_LLULNCalcAlgorithm;
}

bool QVXVisit::HasExerciseTestFlag() const
{
    // These five are constants within the array, so they index it directly without the range check
    // of GetTestFlag. Any value other than 0 counts as set; the NICO and exercise flow-volume
    // flags are not asked.
    for (TestFlag flag : {BikeTest, TreadmillTest, NKTStandardTest, NKTCanopyTest, NKTVentTest})
        if (m_testFlags[static_cast<size_t>(flag)] != 0)
            return true;
    return false;
}

bool QVXVisit::HoldsStoredGXTest() const
{
    // Both parts are needed: the flags can still be set after the test was released for a new run,
    // and the release must then unlock the settings.
    return HasExerciseTestFlag() && !m_GXTest.IsReleasedForNewRun();
}

bool QVXVisit::MayChangeGXTestSetting(GXTestSetting setting) const
{
    switch (setting)
    {
    case GXTestSetting::BodyFat:
    case GXTestSetting::BloodPressures:
        return true;
    // Settings not named above are locked while a test is stored, so one newly added to the enum
    // starts out locked until it is given a case.
    default:
        return !HoldsStoredGXTest();
    }
}
