#include "QVXPFPredictedSeed.h"

#include "QVXDataStore.h"
#include "QVXPredAuthor.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthor.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXPredVariable.h"
#include "QVXPredVariablesCollection.h"
#include "QVXVariable.h"

#include <array>

namespace
{
// The published coefficients of one variable and sex, written as the paper
// gives them: M = exp(a0 + a1 ln(height cm) + a2 ln(age) + ethnic term +
// M spline), S = exp(p0 + p1 ln(age) + ethnic term + S spline), L = q0 +
// q1 ln(age) + L spline. The ethnic terms are African American, North East
// Asian, South East Asian and Other/mixed; Caucasian has none, and L has
// none at all.
struct Coefficients
{
    const char* a0;
    const char* a1;
    const char* a2;
    std::array<const char*, 4> aEthnic;
    const char* p0;
    const char* p1;
    std::array<const char*, 4> pEthnic;
    const char* q0;
    const char* q1; // null when L does not depend on age
};

constexpr int AFRICAN_AMERICAN = 0;
constexpr int OTHER_MIXED = 3;

struct Served
{
    int variableId;
    const char* splineName;
    // FEV1/FVC is kept in percent here, the equations give a fraction.
    bool percent;
    Coefficients male;
    Coefficients female;
};

const Served SERVED[] = {
    {2,
     "STAN_SPLINE_FVC",
     false,
     {"-11.2281",
      "2.4135",
      "0.0865",
      {"-0.1684", "-0.0405", "-0.1177", "-0.0825"},
      "-2.2963",
      "0.0718",
      {"0.0794", "-0.46", "0.0325", "-0.0503"},
      "0.9481",
      nullptr},
     {"-10.403",
      "2.2633",
      "0.0234",
      {"-0.1555", "-0.0262", "-0.1516", "-0.0833"},
      "-2.3549",
      "0.1017",
      {"0.081", "-0.1809", "0.0459", "-0.0503"},
      "0.8236",
      nullptr}},
    {4,
     "STAN_SPLINE_FEV1",
     false,
     {"-10.342",
      "2.2196",
      "0.0574",
      {"-0.1589", "-0.0351", "-0.0881", "-0.0708"},
      "-2.3268",
      "0.0798",
      {"0.1096", "-0.3973", "0.0327", "0.0114"},
      "0.8866",
      "0.085"},
     {"-9.6987",
      "2.1211",
      "-0.027",
      {"-0.1484", "-0.0149", "-0.1208", "-0.0708"},
      "-2.3765",
      "0.0972",
      {"0.1016", "-0.0109", "0.0733", "0.0114"},
      "1.154",
      nullptr}},
    {9,
     "STAN_SPLINE_FFEV1FVC",
     true,
     {"0.7403",
      "-0.1595",
      "-0.0366",
      {"0.0079", "0.0055", "0.0283", "0.0106"},
      "-2.9595",
      "0.1156",
      {"-0.0381", "-0.2227", "-0.1414", "-0.086"},
      "4.7101",
      "-0.6774"},
     {"0.550559",
      "-0.107805",
      "-0.054419",
      {"0.005486", "0.00882", "0.028543", "0.0106"},
      "-3.23948",
      "0.18503",
      {"0.03072", "-0.16403", "-0.15209", "-0.086"},
      "7.032",
      "-1.197"}},
    {24,
     "STAN_SPLINE_FEF2575",
     false,
     {"-6.91893",
      "1.689511",
      "-0.14248",
      {"-0.138385", "-0.03274", "-0.009388", "-0.0531"},
      "-2.1034",
      "0.2463",
      {"0.1625", "-0.1413", "-0.1039", "0.0057"},
      "0.4986",
      nullptr},
     {"-5.16817",
      "1.40662",
      "-0.26175",
      {"-0.12441", "-0.07988", "-0.03976", "-0.0531"},
      "-2.29681",
      "0.28466",
      {"0.18694", "-0.01141", "-0.04731", "0.0057"},
      "1.2172",
      "-0.1781"}},
};

constexpr int VARIABLE_IDS[] = {2, 4, 9, 24};

// NHANES III (Hankinson, Odencrantz and Fedan, Am J Respir Crit Care Med
// 1999;159:179-87) for what GLI-2012 has no equation for: FEV6 (litres) and
// FEV1/FEV6 (percent), as the paper gives them. A volume is b0 + b1 age +
// b2 age^2 + c height(cm)^2, with c for the predicted value and another c
// for the lower limit of normal; males take the younger set below 20
// years, females below 18. A ratio is b0 + b1 age, its lower limit the
// same slope from another intercept.
struct HankinsonVolume
{
    const char* b0;
    const char* b1;
    const char* b2; // null without an age^2 term
};
struct HankinsonVolumeSet
{
    HankinsonVolume younger;
    HankinsonVolume older;
    const char* predictedHeight;
    const char* lowerLimitHeight;
};
struct HankinsonRatio
{
    const char* b0;
    const char* b1;
    const char* lowerLimitB0;
};

// The paper's groups: Caucasian, African-American, Mexican-American.
constexpr int HANKINSON_GROUPS = 3;
constexpr HankinsonVolumeSet FEV6_MALE[HANKINSON_GROUPS] = {
    {{"-0.3119", "-0.18612", "0.009717"}, {"0.1102", "-0.00842", "-0.000223"}, "0.00018188", "0.00015323"},
    {{"-0.5525", "-0.14107", "0.007241"}, {"-0.0547", "-0.02114", nullptr}, "0.00016429", "0.00013499"},
    {{"-0.6646", "-0.1127", "0.007306"}, {"0.5757", "-0.0286", nullptr}, "0.00017840", "0.00015029"},
};
constexpr HankinsonVolumeSet FEV6_FEMALE[HANKINSON_GROUPS] = {
    {{"-1.1925", "0.06544", nullptr}, {"-0.1373", "0.01317", "-0.000352"}, "0.00014395", "0.00011827"},
    {{"-0.637", "-0.04243", "0.003508"}, {"-0.1981", "0.00047", "-0.00023"}, "0.00013497", "0.00010848"},
    {{"-1.241", "0.07625", nullptr}, {"0.2033", "0.0002", "-0.000232"}, "0.00014106", "0.00011480"},
};
constexpr HankinsonRatio FEV1FEV6_MALE[HANKINSON_GROUPS] = {
    {"87.340", "-0.1382", "78.372"}, {"88.841", "-0.1305", "78.979"}, {"89.388", "-0.1534", "80.810"}};
constexpr HankinsonRatio FEV1FEV6_FEMALE[HANKINSON_GROUPS] = {
    {"90.107", "-0.1563", "81.307"}, {"91.229", "-0.1558", "81.396"}, {"91.664", "-0.1670", "83.034"}};
constexpr const char* MALE_ADULT_AGE = "20";
constexpr const char* FEMALE_ADULT_AGE = "18";
// The ages of the people the paper fitted; beyond them it gives no value.
constexpr const char* HANKINSON_FIRST_AGE = "8";
constexpr const char* HANKINSON_LAST_AGE = "80";

constexpr int FEV6_ID = 7;
constexpr int FEV1FEV6_ID = 69;
constexpr int NHANES_VARIABLE_IDS[] = {FEV6_ID, FEV1FEV6_ID};

const Served* Find(int variableId)
{
    for (const Served& served : SERVED)
        if (served.variableId == variableId)
            return &served;
    return nullptr;
}

// A term with its own sign in front.
std::string Signed(const char* number)
{
    return number[0] == '-' ? std::string(number) : "+" + std::string(number);
}

// The ethnic term of a race column; none for Caucasian. GLI-2012's
// Caucasian reference takes in the Mexican-American data, so Hispanic has
// none either; a column for Asians, whose north-east or south-east origin
// the patient record does not tell, takes the Other/mixed term.
const char* EthnicTerm(const std::array<const char*, 4>& terms, QVXPFPredictedSeed::Race race)
{
    switch (race)
    {
    case QVXPFPredictedSeed::Black:
        return terms[AFRICAN_AMERICAN];
    case QVXPFPredictedSeed::Asian:
        return terms[OTHER_MIXED];
    default:
        return nullptr;
    }
}

// The paper's group of a race column: Black takes the African-American
// equations, Hispanic the Mexican-American ones; Asian, for whom the paper
// has none, the Caucasian ones.
int HankinsonGroup(QVXPFPredictedSeed::Race race)
{
    switch (race)
    {
    case QVXPFPredictedSeed::Black:
        return 1;
    case QVXPFPredictedSeed::Hispanic:
        return 2;
    default:
        return 0;
    }
}

std::string HankinsonPolynomial(const HankinsonVolume& terms, const char* height)
{
    std::string text = "(" + std::string(terms.b0) + Signed(terms.b1) + "*Age";
    if (terms.b2 != nullptr)
        text += Signed(terms.b2) + "*Age^2";
    return text + "+" + height + "*HeightCm^2)";
}

using EquationSetter = void (QVXPredVariable::*)(const std::string&);
// The stored columns by race, then sex, then age band, as the author keeps them.
constexpr std::array<std::array<std::array<EquationSetter, 3>, 2>, QVXPFPredictedSeed::RaceCount> COLUMNS = {{
    {{{&QVXPredVariable::SetCaucasianMalePediatric, &QVXPredVariable::SetCaucasianMaleAdolescent,
       &QVXPredVariable::SetCaucasianMaleAdult},
      {&QVXPredVariable::SetCaucasianFemalePediatric, &QVXPredVariable::SetCaucasianFemaleAdolescent,
       &QVXPredVariable::SetCaucasianFemaleAdult}}},
    {{{&QVXPredVariable::SetBlackMalePediatric, &QVXPredVariable::SetBlackMaleAdolescent,
       &QVXPredVariable::SetBlackMaleAdult},
      {&QVXPredVariable::SetBlackFemalePediatric, &QVXPredVariable::SetBlackFemaleAdolescent,
       &QVXPredVariable::SetBlackFemaleAdult}}},
    {{{&QVXPredVariable::SetHispanicMalePediatric, &QVXPredVariable::SetHispanicMaleAdolescent,
       &QVXPredVariable::SetHispanicMaleAdult},
      {&QVXPredVariable::SetHispanicFemalePediatric, &QVXPredVariable::SetHispanicFemaleAdolescent,
       &QVXPredVariable::SetHispanicFemaleAdult}}},
    {{{&QVXPredVariable::SetAsianMalePediatric, &QVXPredVariable::SetAsianMaleAdolescent,
       &QVXPredVariable::SetAsianMaleAdult},
      {&QVXPredVariable::SetAsianFemalePediatric, &QVXPredVariable::SetAsianFemaleAdolescent,
       &QVXPredVariable::SetAsianFemaleAdult}}},
}};

constexpr int SEXES[] = {QVXPredSelectedAuthor::Male, QVXPredSelectedAuthor::Female};
constexpr int AGE_BANDS[] = {QVXPredSelectedAuthor::Pediatric, QVXPredSelectedAuthor::Adolescent,
                             QVXPredSelectedAuthor::Adult};

// GLI's limits of normal lie 1.645 standard scores from the median (the
// 5th and 95th percentiles), as do NHANES III's.
constexpr double GLI_LIMIT_SCORES = 1.645;
constexpr const char* LIMIT_SCORES_TEXT = "1.645";

// Marks a stored variable for predicted values and gives it GLI's limit
// factor where it has none; a variable the database does not define is
// left alone, and a factor a site set is kept.
bool MarkForPredicteds(QVXDataStore& dataStore, int variableId)
{
    QVXVariable variable;
    variable.SetVariableId(variableId);
    if (dataStore.Load(&variable) != DS_LOAD_SUCCESS)
        return true;
    if (variable.GetCalcPredicteds() && variable.Get95Percent() != 0.0)
        return true;
    variable.SetCalcPredicteds(true);
    if (variable.Get95Percent() == 0.0)
        variable.Set95Percent(GLI_LIMIT_SCORES);
    variable.SetModified(true);
    return dataStore.Store(&variable) == DS_STORE_SUCCESS;
}

using EquationText = std::string (*)(int variableId, int equationType, int sex,
                                     QVXPFPredictedSeed::Race race);

// Appends an author's equations of one type for each of its variables.
void AppendEquations(QVXPredAuthor& author, std::span<const int> variableIds, EquationText equation, int type)
{
    for (int variableId : variableIds)
    {
        QVXPredVariable variable;
        variable.SetVariableId(variableId);
        variable.SetVariableType(type);
        for (int race = 0; race < QVXPFPredictedSeed::RaceCount; ++race)
            for (int sex : SEXES)
            {
                const std::string text = equation(variableId, type, sex, QVXPFPredictedSeed::Race(race));
                // One text serves every age band: it covers the ages itself.
                for (int band : AGE_BANDS)
                    (variable.*COLUMNS[size_t(race)][size_t(sex - 1)][size_t(band)])(text);
            }
        author.GetVariables().Append(variable);
    }
}

void AppendEquations(QVXPredAuthor& author, int type)
{
    AppendEquations(author, VARIABLE_IDS, &QVXPFPredictedSeed::Equation, type);
}

constexpr int LMS_EQUATIONS[] = {QVXPFPredictedSeed::PredictedEquation, QVXPFPredictedSeed::SDEquation,
                                 QVXPFPredictedSeed::PowerEquation};
constexpr int LMS_AND_AGE_EQUATIONS[] = {
    QVXPFPredictedSeed::PredictedEquation, QVXPFPredictedSeed::SDEquation, QVXPFPredictedSeed::PowerEquation,
    QVXPFPredictedSeed::FirstAgeEquation, QVXPFPredictedSeed::LastAgeEquation};
constexpr int AGE_EQUATIONS[] = {QVXPFPredictedSeed::FirstAgeEquation, QVXPFPredictedSeed::LastAgeEquation};

QVXPredAuthor MakeAuthor(const char* name, std::span<const int> variableIds, EquationText equation,
                         std::span<const int> types)
{
    QVXPredAuthor author;
    author.Clear();
    author.SetName(name);
    author.SetIgnoreRace(false);
    // Litres and litres per second, in both unit systems.
    author.SetUnitsAreSI(true);
    for (int type : types)
        AppendEquations(author, variableIds, equation, type);
    author.SetModified(true);
    return author;
}

// Stores an author and chooses it for its variables in both sexes and every
// age band, those variables marked for predicted values.
bool StoreAndChoose(QVXDataStore& dataStore, QVXPredAuthor& author, std::span<const int> variableIds)
{
    if (dataStore.Store(&author) != DS_STORE_SUCCESS)
        return false;
    // The choices are stored as a whole: the ones made before stay.
    QVXPredSelectedAuthorsCollection chosen;
    dataStore.Load(&chosen);
    for (int variableId : variableIds)
        for (int sex : SEXES)
            for (int band : AGE_BANDS)
            {
                QVXPredSelectedAuthor item;
                item.SetAuthor(author);
                item.SetVariableId(variableId);
                item.SetSex(sex);
                item.SetAgeBand(band);
                chosen.Append(item);
            }
    bool stored = dataStore.Store(&chosen) == DS_STORE_SUCCESS;
    for (int variableId : variableIds)
        stored = MarkForPredicteds(dataStore, variableId) && stored;
    return stored;
}

bool StoreNHANESAuthor(QVXDataStore& dataStore)
{
    QVXPredAuthor author = MakeAuthor(QVXPFPredictedSeed::NHANESAuthorName, NHANES_VARIABLE_IDS,
                                      &QVXPFPredictedSeed::NHANESEquation, LMS_AND_AGE_EQUATIONS);
    return StoreAndChoose(dataStore, author, NHANES_VARIABLE_IDS);
}

// A database the first start seeded with GLI-2012 alone gets NHANES III
// for FEV6 and FEV1/FEV6, unless some author is chosen for either already.
bool CompleteWithNHANES(QVXDataStore& dataStore, const QVXPredAuthorsCollection& authors)
{
    if (authors.GetCount() != 1 || authors.GetItemAs(0)->GetName() != QVXPFPredictedSeed::AuthorName)
        return true;
    QVXPredSelectedAuthorsCollection chosen;
    dataStore.Load(&chosen);
    for (const QVXPredSelectedAuthor& item : chosen.GetItems())
        if (item.GetVariableId() == FEV6_ID || item.GetVariableId() == FEV1FEV6_ID)
            return true;
    return StoreNHANESAuthor(dataStore);
}

// A "NHANES III" author stored before it gave the ages it covers gets them.
bool CompleteNHANESAges(QVXDataStore& dataStore, const QVXPredAuthorsCollection& authors)
{
    for (int index = 0; index < authors.GetCount(); ++index)
    {
        const QVXPredAuthor* stored = authors.GetItemAs(index);
        if (stored == nullptr || stored->GetName() != QVXPFPredictedSeed::NHANESAuthorName)
            continue;
        const QVXPredVariablesCollection& equations = stored->GetVariables();
        for (int equation = 0; equation < equations.GetCount(); ++equation)
            if (equations.GetItemAs(equation)->GetVariableType() == QVXPFPredictedSeed::FirstAgeEquation)
                return true;
        QVXPredAuthor author;
        author.GetKey() = stored->GetKey();
        if (dataStore.Load(&author) != DS_LOAD_SUCCESS)
            return false;
        for (int type : AGE_EQUATIONS)
            AppendEquations(author, NHANES_VARIABLE_IDS, &QVXPFPredictedSeed::NHANESEquation, type);
        author.SetModified(true);
        return dataStore.Store(&author) == DS_STORE_SUCCESS;
    }
    return true;
}

// A "GLI-2012" author stored before it had power equations gets them (and
// its variables their limit factor), so that its limits are GLI's.
bool CompleteStoredAuthor(QVXDataStore& dataStore, const QVXPredAuthorsCollection& authors)
{
    for (int index = 0; index < authors.GetCount(); ++index)
    {
        const QVXPredAuthor* stored = authors.GetItemAs(index);
        if (stored == nullptr || stored->GetName() != QVXPFPredictedSeed::AuthorName)
            continue;
        const QVXPredVariablesCollection& equations = stored->GetVariables();
        for (int equation = 0; equation < equations.GetCount(); ++equation)
            if (equations.GetItemAs(equation)->GetVariableType() == QVXPFPredictedSeed::PowerEquation)
                return true;
        QVXPredAuthor author;
        author.GetKey() = stored->GetKey();
        if (dataStore.Load(&author) != DS_LOAD_SUCCESS)
            return false;
        AppendEquations(author, QVXPFPredictedSeed::PowerEquation);
        author.SetModified(true);
        if (dataStore.Store(&author) != DS_STORE_SUCCESS)
            return false;
        bool marked = true;
        for (int variableId : VARIABLE_IDS)
            marked = MarkForPredicteds(dataStore, variableId) && marked;
        return marked;
    }
    return true;
}

} // namespace

std::span<const int> QVXPFPredictedSeed::VariableIds()
{
    return VARIABLE_IDS;
}

std::span<const int> QVXPFPredictedSeed::NHANESVariableIds()
{
    return NHANES_VARIABLE_IDS;
}

std::string QVXPFPredictedSeed::NHANESEquation(int variableId, int equationType, int sex, Race race)
{
    if (sex != QVXPredSelectedAuthor::Male && sex != QVXPredSelectedAuthor::Female)
        return std::string();
    if (equationType == FirstAgeEquation)
        return "=" + std::string(HANKINSON_FIRST_AGE);
    if (equationType == LastAgeEquation)
        return "=" + std::string(HANKINSON_LAST_AGE);
    const bool male = sex == QVXPredSelectedAuthor::Male;
    const size_t group = size_t(HankinsonGroup(race));
    // The lower limit is an LMS limit with a power of 1: M (1 - 1.645 S)
    // is the paper's own lower limit when S = (M - LLN) / (1.645 M).
    if (equationType == PowerEquation)
        return "=1";
    std::string predicted;
    std::string spread; // M - LLN
    if (variableId == FEV6_ID)
    {
        const HankinsonVolumeSet& set = male ? FEV6_MALE[group] : FEV6_FEMALE[group];
        predicted = "IF(Age<" + std::string(male ? MALE_ADULT_AGE : FEMALE_ADULT_AGE) + "," +
                    HankinsonPolynomial(set.younger, set.predictedHeight) + "," +
                    HankinsonPolynomial(set.older, set.predictedHeight) + ")";
        spread = "(" + std::string(set.predictedHeight) + "-" + set.lowerLimitHeight + ")*HeightCm^2";
    }
    else if (variableId == FEV1FEV6_ID)
    {
        const HankinsonRatio& ratio = male ? FEV1FEV6_MALE[group] : FEV1FEV6_FEMALE[group];
        predicted = "(" + std::string(ratio.b0) + Signed(ratio.b1) + "*Age)";
        spread = "(" + std::string(ratio.b0) + "-" + ratio.lowerLimitB0 + ")";
    }
    else
        return std::string();
    if (equationType == SDEquation)
        return "=" + spread + "/" + LIMIT_SCORES_TEXT + "/" + predicted;
    return "=" + predicted;
}

std::string QVXPFPredictedSeed::Equation(int variableId, int equationType, int sex, Race race)
{
    const Served* served = Find(variableId);
    if (served == nullptr || (sex != QVXPredSelectedAuthor::Male && sex != QVXPredSelectedAuthor::Female))
        return std::string();
    const Coefficients& c = sex == QVXPredSelectedAuthor::Male ? served->male : served->female;
    if (equationType == PowerEquation)
    {
        std::string text = "=" + std::string(c.q0);
        if (c.q1 != nullptr)
            text += Signed(c.q1) + "*LN(Age)";
        return text + "+" + served->splineName;
    }
    std::string text = "=EXP(";
    if (equationType == SDEquation)
    {
        text += std::string(c.p0) + Signed(c.p1) + "*LN(Age)";
        if (const char* ethnic = EthnicTerm(c.pEthnic, race))
            text += Signed(ethnic);
        return text + "+" + served->splineName + ")";
    }
    text += std::string(c.a0) + Signed(c.a1) + "*LN(HeightCm)" + Signed(c.a2) + "*LN(Age)";
    if (const char* ethnic = EthnicTerm(c.aEthnic, race))
        text += Signed(ethnic);
    text += "+" + std::string(served->splineName) + ")";
    return served->percent ? text + "*100" : text;
}

bool QVXPFPredictedSeed::StoreMissing(QVXDataStore& dataStore)
{
    QVXPredAuthorsCollection authors;
    dataStore.Load(&authors, 1);
    if (authors.GetCount() != 0)
    {
        const bool completed =
            CompleteStoredAuthor(dataStore, authors) && CompleteWithNHANES(dataStore, authors);
        return CompleteNHANESAges(dataStore, authors) && completed;
    }
    QVXPredSelectedAuthorsCollection chosen;
    dataStore.Load(&chosen);
    if (chosen.GetCount() != 0)
        return true;

    QVXPredAuthor author = MakeAuthor(AuthorName, VARIABLE_IDS, &QVXPFPredictedSeed::Equation, LMS_EQUATIONS);
    const bool stored = StoreAndChoose(dataStore, author, VARIABLE_IDS);
    return StoreNHANESAuthor(dataStore) && stored;
}
