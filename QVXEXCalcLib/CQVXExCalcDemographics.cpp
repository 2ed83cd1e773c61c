/*
 * Answers requests for demographic items of a patient visit, each named by a number, as French
 * display text in the units set for this object. GetDemographicItem decides whether an id is known
 * and finds its label; DemographicValue then reads the value from the patient, visit, site, staff
 * or exercise test. The list calls pick a visit as current, by index or by key, and
 * ComposeDemographicData joins its values, while GetHISDemographicData returns one item in its
 * parts. Units must be initialized before values are read or set. SetDemographicData writes five
 * exercise consult fields.
 */
#include "CQVXExCalc.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXFormat.h"
#include "QVXGXECGInterpsCollection.h"
#include "QVXGXStoppedReasonsCollection.h"
#include "QVXGlobalHelpers.h"
#include "QVXHeight.h"
#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXPressure.h"
#include "QVXVisit.h"
#include "QVXWeight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Both bounds are inclusive. GetDemographicItem returns a default item for an id outside them,
// before it searches any table. A new item beyond 6903 needs the upper bound moved as well as a
// row in labels.
constexpr int32_t firstDemographicId = 6000;
constexpr int32_t lastDemographicId = 6903;
constexpr int32_t temperatureVariableId = 164;

// Labels of the items, as the module's string table words them.
constexpr std::pair<int32_t, const char*> labels[] = {
    {6000, "Section Demographique"},
    {6001, "ID Patient"},
    {6004, "Compte"},
    {6005, "Nom de famille patient"},
    {6006, "Prenom Patient"},
    {6007, "Autre nom patient"},
    {6008, "Gr. Eth"},
    {6009, "Sexe"},
    {6010, "Gr. Eth"},
    {6011, "Drapeau Seringue"},
    {6012, "PFProtocole"},
    {6013, "heure Date Requis"},
    {6014, "Date Visite"},
    {6015, "Site"},
    {6016, "Revue Etat"},
    {6017, "Posté"},
    {6018, "Date heure Posté"},
    {6019, "DTXNom"},
    {6020, "Taille"},
    {6021, "Poids"},
    {6022, "SC"},
    {6023, "Envergure"},
    {6024, "Date de naissance"},
    {6025, "Age"},
    {6026, "ID Docteur"},
    {6027, "Nom de famille Docteur"},
    {6028, "Prénom Docteur"},
    {6029, "ID Docteur 2"},
    {6030, "Nom de Famille docteur 2"},
    {6031, "Prénom Docteur 2"},
    {6032, "ID Docteur 3"},
    {6033, "Nom de Famille Docteur 3"},
    {6034, "Prénom Docteur 3"},
    {6035, "ID Tech"},
    {6036, "Nom Tech"},
    {6037, "Prenom Tech"},
    {6038, "Chambre"},
    {6040, "Donnée Pat. Utilisateur"},
    {6046, "Donnée Visite Utilisateur"},
    {6047, "Donnée Visite Aux"},
    {6048, "Données Visite Aux2"},
    {6049, "Données isite aux3"},
    {6050, "Donnée Visite Aux 4"},
    {6051, "PackA Jour"},
    {6052, "PackAnnés"},
    {6053, "Quitter Années"},
    {6054, "Années Tabac"},
    {6055, "Dyspnée"},
    {6056, "Taux"},
    {6057, "Sifflement"},
    {6058, "Tabac"},
    {6059, "Température"},
    {6060, "Pression Bar"},
    {6062, "Humidité"},
    {6064, "OccExpos"},
    {6065, "Maladie Récente"},
    {6066, "Médications"},
    {6067, "Diagnostic"},
    {6068, "Commentaires"},
    {6069, "PostCommentaires"},
    {6070, "PFConsult"},
    {6071, "Test boucle Deb/Vol"},
    {6072, "test CVL"},
    {6073, "Test VVM"},
    {6074, "Test CRF"},
    {6075, "Test DLCO"},
    {6078, "Test PIMPEM"},
    {6079, "Test Statique"},
    {6080, "Test Dynamique"},
    {6081, "Test DeltaCO2"},
    {6082, "SBN2Test"},
    {6083, "Test Sanguin"},
    {6084, "Division Site"},
    {6085, "Adresse Site"},
    {6086, "Site Ville"},
    {6087, "Site Etat"},
    {6088, "Site Zip"},
    {6089, "Site Pays"},
    {6090, "SiteTelephone1"},
    {6091, "SiteTelephone2"},
    {6092, "SiteFax"},
    {6093, "SiteEMail"},
    {6094, "Heure Depart Ech.Gazeux"},
    {6095, "Heure Fin Ech.Gazeux"},
    {6096, "Départ Exercise"},
    {6097, "Départ Récup"},
    {6098, "Protocole EX"},
    {6099, "Nom Script EX"},
    {6100, "IMC"},
    {6101, "PlethTest"},
    {6102, "Test DC Ni"},
    {6103, "Test Canopy  NKT"},
    {6104, "Test Vent NKT"},
    {6105, "Test Standart NKT"},
    {6106, "Test Vélo"},
    {6107, "Test Tapis"},
    {6108, "EXConsult"},
    {6109, "ExerScript"},
    {6110, "FVLNomWorkstation"},
    {6111, "FVLHardware"},
    {6132, "EchGazeuxNomWorkstation"},
    {6133, "EchGazeuxHardware"},
    {6134, "EXFVLNomWorkstation"},
    {6135, "EXFVLHardware"},
    {6138, "MasseCorpsMoyenne"},
    {6139, "ExFVLTest"},
    {6140, "P100Test"},
    {6141, "AppareilExercise"},
    {6142, "DCNINomWorkstation"},
    {6143, "DCNIHardware"},
    {6147, "TempsTotalGX"},
    {6148, "TempsTotalInclusGX"},
    {6150, "Poids en Unités . (Note : weight expressed in measure units)"},
    {6151, "Hauteur en Unités"},
    {6152, "Envergure du bras en Unités"},
    {6153, "Masse Maigre Corporelle en Unités"},
    {6155, "Revue Etat"},
    {6165, "Nom de l'Utilisateur du Poste de Travail"},
    {6166, "Test bande (brut)"},
    {6167, "Visite Aux Données 05"},
    {6168, "Visite Aux Données 05"},
    {6169, "Visite Aux Données 07"},
    {6170, "Visite Aux Données 08"},
    {6171, "Visite Aux Données 09"},
    {6172, "Visite Aux Données 10"},
    {6173, "Visite Aux Données 11"},
    {6174, "Visite Aux Données 12"},
    {6175, "Visite Aux Données 13"},
    {6176, "Visite Aux Données 14"},
    {6177, "Visite Aux Données 15"},
    {6178, "Visite Aux Données 16"},
    {6179, "Visite Aux Données 17"},
    {6180, "Visite Aux Données 18"},
    {6181, "Visite Aux Données 19"},
    {6182, "Visite Aux Données 20"},
    {6183, "PatVisitGUID"},
    {6184, "Test bande (TGV)"},
    {6185, "Test résistance oscillatoire"},
    {6186, "Fin section démographique"},
    {6300, "Date Visite"},
    {6301, "Temps de visite"},
    {6302, "Zip SiteCitéEtat"},
    {6303, "ZipSite*Adresse"},
    {6304, "Nom complet patient"},
    {6305, "Nom complet docteur"},
    {6306, "Nom complet docteur2"},
    {6307, "Nom complte docteur3"},
    {6308, "Nom complet Tech"},
    {6400, "M-Facteur"},
    {6401, "C-Facteur"},
    {6402, "Grosse Perte Optimale"},
    {6403, "Taux Respiratoire De Repos"},
    {6404, "Facteur De Gros-Puissance"},
    {6405, "ATR"},
    {6406, "FBR"},
    {6407, "E.Q."},
    {6408, "Age Biologique"},
    {6409, "Facteur Fitness"},
    {6410, "H-Facteur"},
    {6411, "Fréquence cardiaque au repos"},
    {6412, "Poids Idéal Minimum"},
    {6413, "Poids Idéal Maximum"},
    {6414, "Semaines au Poids Idéal"},
    {6415, "Fonction de Coeur"},
    {6416, "Fonction de Poumon"},
    {6903, "Date Actuelle"},
};

// GetDemographicLabelText does a binary search, which can miss rows when the table is out of
// order. A row put in the wrong place stops the build instead of losing labels at run time. Two
// rows with the same id would pass this check, and the search would then return the first.
static_assert(std::is_sorted(std::begin(labels), std::end(labels),
                             [](const auto& a, const auto& b) { return a.first < b.first; }),
              "labels are looked up by id");

// Ids that other servers of the suite answer; this one knows them only.
bool IsServedElsewhere(int32_t id)
{
    // None of these ids has a row in labels. GetDemographicItem tests them before it looks for a
    // label, so they return result code 1 instead of the default item that an unknown id gets.
    return id == 6002 || id == 6003 || id == 6039 || (id >= 6041 && id <= 6045) || id == 6061 || id == 6063 ||
           id == 6076 || id == 6077 || (id >= 6112 && id <= 6131) || id == 6136 || id == 6137 ||
           (id >= 6144 && id <= 6146);
}

// Items served only for a visit with an exercise test.
bool IsExerciseTestItem(int32_t id)
{
    // Without an exercise test flag these items still return their label and result code 0, but an
    // empty value. Items 6134, 6135, 6142 and 6143 are not in the list because DemographicValue
    // checks a test flag of its own for each of them.
    return (id >= 6094 && id <= 6099) || id == 6108 || id == 6109 || id == 6132 || id == 6133 || id == 6147 ||
           id == 6148;
}

std::string Integer(int32_t value)
{
    return QVXFormat("%d", value);
}

// Any non-zero flag reads as "TRUE". The items that use this also put the raw number in the value
// id, so a stored 2 gives "TRUE" with value id "2".
std::string Flag(int32_t value)
{
    return value != 0 ? "TRUE" : "FALSE";
}

// Empty for a stored 0.
std::string Number(float stored, double shown, int decimals)
{
    // The test is on the stored value and not on the converted one, because a conversion can move
    // zero: 0 degrees Celsius is 32 in Fahrenheit and would look like a real reading. A non-zero
    // stored value that converts to 0 is still shown.
    if (stored == 0.0f)
        return std::string();
    return FormatLocaleDecimal(decimals, shown, false);
}

// For values shown in the unit they are stored in, where the stored and the shown number are the
// same.
std::string Number(float stored, int decimals)
{
    return Number(stored, static_cast<double>(stored), decimals);
}

enum class DateTimePart
{
    DateAndTime,
    DateOnly,
    TimeOnly,
};

std::string DateTimeText(const QVXOleDateTime& stored, DateTimePart part)
{
    // An unset or invalid stored time gives an empty text here, before any conversion, and raises
    // no report.
    if (stored.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    bool valid = false;
    const QVXDateTime dateTime(stored, valid);
    if (!dateTime.IsValid())
        QVX_REPORT("%s", "Invalid date time.");
    std::string text;
    switch (part)
    {
    case DateTimePart::DateAndTime:
        dateTime.GetDateTimeString(text, false);
        break;
    case DateTimePart::DateOnly:
        dateTime.GetDateString(text);
        break;
    case DateTimePart::TimeOnly:
        dateTime.GetTimeString(text, false);
        break;
    }
    return text;
}

// Whole minutes and the seconds part of a span, as "12:05".
std::string DurationText(long long seconds)
{
    const double days = static_cast<double>(seconds) / 86400.0;
    // The division into days and back can land just under a whole minute, which trunc would turn
    // into the minute before. The added term is a tiny part of a minute, far less than one second,
    // so it corrects that error without ever rounding a real 59 seconds up. For 725 seconds the
    // product is about 12.083, which gives 12, and 725 % 60 gives 5, so the text is "12:05". Hours
    // are not split off: 3600 seconds give "60:00".
    const double minutes = std::trunc(days * 1440.0 + 0.5 / 86400.0);
    return QVXFormat("%.0f:%02d", minutes, static_cast<int>(seconds % 60));
}

// Seconds from a test's start to its end; false unless both are valid.
bool TestSeconds(const QVXGXTest& test, long long& seconds)
{
    // A test that lacks either time leaves items 6147 and 6148 empty instead of showing a duration
    // of zero. The output argument is not touched in that case.
    if (test.GetStartTime().GetStatus() != QVXOleDateTime::Status::Valid ||
        test.GetEndTime().GetStatus() != QVXOleDateTime::Status::Valid)
        return false;
    seconds = (test.GetEndTime().ToSysSeconds() - test.GetStartTime().ToSysSeconds()).count();
    return true;
}

// One row of a code list: the stored code and the text shown for it.
struct EnumText
{
    int32_t code;
    const char* text;
};

// The value id is the code; a code outside the list gives an empty value
// and, where the item has one, its assertion.
void Enumerated(CQVXExCalc::DemographicItem& item, int32_t code, std::initializer_list<EnumText> texts,
                const char* assertion)
{
    // Set before the search, so a code that is not in the list still reaches the caller as value
    // id. A race code of 9, for example, gives value id "9", an empty value and a report.
    item.valueID = Integer(code);
    for (const EnumText& entry : texts)
    {
        if (entry.code == code)
        {
            item.value = entry.text;
            return;
        }
    }
    // The assertion text is also the format string and must hold exactly one %d for the code. A
    // null pointer means that unknown codes pass without a report, as for the sex item.
    if (assertion != nullptr)
        QVX_REPORT(assertion, code);
}

// Questionnaire answers: code 1 is "not answered" and gives an empty value.
void Answer(CQVXExCalc::DemographicItem& item, int32_t code, std::initializer_list<EnumText> texts,
            const char* assertion)
{
    // The lists given to this function start at code 2. Code 1 has to return here, because
    // Enumerated would not find it and would report a normal unanswered question as an invalid
    // code.
    if (code == 1)
    {
        item.valueID = Integer(code);
        return;
    }
    Enumerated(item, code, texts, assertion);
}

// The ID number, last name or first name of a staff member; names only when
// the member is set.
std::string StaffText(const QVXStaff& staff, int part)
{
    // Part 0 is the ID number, 1 the last name and anything else the first name. DemographicValue
    // derives the part from the item id, so the order must match the order of the ids, such as
    // 6026, 6027 and 6028 for the first doctor.
    switch (part)
    {
    case 0:
        return staff.GetIDNum();
    case 1:
        return staff.GetKey().GetKey().empty() ? std::string() : staff.GetLastName();
    default:
        return staff.GetKey().GetKey().empty() ? std::string() : staff.GetFirstName();
    }
}

std::string StaffFullName(const QVXStaff& staff)
{
    // An empty key means that no staff member is set, and the full name is then empty whatever the
    // name fields hold.
    if (staff.GetKey().GetKey().empty())
        return std::string();
    return CQVXExCalc::JoinFullName(staff.GetLastName(), staff.GetFirstName(), std::string());
}

std::string WorkstationHardwareText(const QVXWorkstation& workstation)
{
    return workstation.GetHardware().GetHardwareDesc();
}

// A converted height or weight, with the name of its unit when asked.
std::string MeasureText(double shown, int decimals, int unit, const std::array<const char*, 4>& unitNames,
                        bool withUnit)
{
    std::string text = FormatLocaleDecimal(decimals, shown, false);
    if (withUnit)
        text +=
            std::string("  ") + (unit >= 1 && unit <= 4 ? unitNames[static_cast<size_t>(unit - 1)] : "??");
    return text;
}

std::string TodayText()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    DATE_TIME value;
    // The C library counts years from 1900 and months from 0, while DATE_TIME takes the calendar
    // numbers. A tm_year of 124 and a tm_mon of 0 become January 2024.
    value.year = static_cast<int16_t>(now.tm_year + 1900);
    value.month = static_cast<uint16_t>(now.tm_mon + 1);
    value.day = static_cast<uint16_t>(now.tm_mday);
    QVXDateTime today;
    today = value;
    std::string text;
    today.GetDateString(text);
    return text;
}
} // namespace

std::string CQVXExCalc::GetDemographicLabelText(int32_t id)
{
    const auto found =
        std::lower_bound(std::begin(labels), std::end(labels), id,
                         [](const auto& entry, int32_t wanted) { return entry.first < wanted; });
    // The search stops at the first row whose id is not below the wanted one, which may belong to
    // another item. For 6002 it stops at 6004, so the ids must be compared before the label is
    // used. The end test comes first because there is no row to read past 6903.
    if (found == std::end(labels) || found->first != id)
        return std::string();
    return found->second;
}

std::string CQVXExCalc::JoinAddressParts(const std::string& first, const std::string& second,
                                         const std::string& third, const std::string& fourth)
{
    std::string joined = first;
    // Empty parts are dropped together with their separator, so no stray commas appear. An empty
    // first part, "Lyon", an empty third part and "69001" give "Lyon, 69001". Item 6302 relies on
    // this when it passes an empty street address.
    for (const std::string* part : {&second, &third, &fourth})
    {
        if (part->empty())
            continue;
        if (!joined.empty())
            joined += ", ";
        joined += *part;
    }
    return joined;
}

// Puts the names in the order last, first, middle, with a separator only between parts that are
// present. "A", "B" and "C" give "A, B C"; without the first name they give "A, C", and without
// the last name "B C". Staff names pass an empty middle name.
std::string CQVXExCalc::JoinFullName(const std::string& last, const std::string& first,
                                     const std::string& middle)
{
    std::string joined = last;
    if (!first.empty())
    {
        if (!last.empty())
            joined += ", ";
        joined += first;
    }
    if (!middle.empty())
    {
        if (!first.empty())
            joined += " ";
        else if (!last.empty())
            joined += ", ";
        joined += middle;
    }
    return joined;
}

std::string CQVXExCalc::HeightText(float centimetres, bool withUnit) const
{
    // A stored 0 counts as no measurement and gives an empty text, without a unit name even when
    // one is asked for.
    if (centimetres == 0.0f)
        return std::string();
    QVXHeight height;
    height.Set(centimetres, QVXHeight::Centimetre);
    height.ConvertTo(m_heightUnits);
    // The names are listed in the order of the unit numbers 1 to 4. They must stay in step with
    // the numbering that ConvertTo takes, or a correct number would be shown with the wrong unit.
    return MeasureText(height.value, m_registry.nHeightDecimals, m_heightUnits,
                       {"Pouces/Inches", "Pieds", "Mètres", "Cms"}, withUnit);
}

std::string CQVXExCalc::WeightText(float kilograms, bool withUnit) const
{
    // As with heights, 0 means no value. Items 6021 and 6150 show the body weight through this
    // method, and 6138 and 6153 the lean body mass, each pair without and with the unit name.
    if (kilograms == 0.0f)
        return std::string();
    QVXWeight weight;
    weight.Set(kilograms, QVXWeight::Kilogram);
    weight.ConvertTo(m_weightUnits);
    return MeasureText(weight.value, m_registry.nWeightDecimals, m_weightUnits,
                       {"Ozs", "Lbs", "Kgs", "Grammes"}, withUnit);
}

template <typename Collection> std::string CQVXExCalc::DictionaryText()
{
    // A pick list only adds to a report: when the database fails, the value
    // stays empty.
    std::string text;
    try
    {
        Collection entries;
        if (SUCCEEDED(OpenPatientDatabase(m_databaseType)) && m_patientDataStore.IsOpened() &&
            m_patientDataStore.Load(&entries) == DS_LOAD_SUCCESS)
        {
            // Each description is followed by "$", the last one too, so two entries "a" and "b"
            // give "a$b$". A reader that splits on "$" must expect an empty piece at the end.
            for (const auto& entry : entries.GetItems())
                text += entry.GetDescription() + "$";
        }
    }
    catch (const std::exception&)
    {
        // Drops the entries gathered before the exception, so that a caller gets the whole list or
        // nothing.
        text.clear();
    }
    // Runs after success, after a failed open or load and after a caught exception alike, so none
    // of these paths leaves the data store open.
    m_patientDataStore.Close();
    return text;
}

void CQVXExCalc::DemographicValue(int32_t id, const QVXPatient& patient, QVXVisit& visit,
                                  DemographicItem& item)
{
    const QVXGXTest& test = visit.GetGXTest();
    const QVXSite& site = visit.GetSite();
    // The order fixes the arithmetic below: doctor, second doctor, third doctor and technician
    // match the id groups from 6026 on and the full names 6305 to 6308. Changing the order would
    // show one person's data under another's label.
    const QVXStaff* staff[] = {&visit.GetDoctor(), &visit.GetDoctor2(), &visit.GetDoctor3(),
                               &visit.GetTechnician()};
    // Refers to the item's own value, so the direct assignments below and the calls that take the
    // whole item write to the same string.
    std::string& value = item.value;
    long long seconds = 0;

    if (id >= 6026 && id <= 6037)
    {
        // Each staff member has three ids in a row. For 6030 the distance is 4: 4 / 3 gives index
        // 1, the second doctor, and 4 % 3 gives part 1, the last name. The last id, 6037, gives
        // index 3 and part 2, the technician's first name.
        value = StaffText(*staff[(id - 6026) / 3], (id - 6026) % 3);
        return;
    }
    if (id >= 6167 && id <= 6182)
    {
        // Continues the numbering of the auxiliary fields after 6047 to 6050, which are fields 1
        // to 4. Item 6167 is field 5 and 6182 is field 20.
        value = visit.GetVisitAuxData(id - 6167 + 5);
        return;
    }
    if (id >= 6305 && id <= 6308)
    {
        value = StaffFullName(*staff[id - 6305]);
        return;
    }

    switch (id)
    {
    case 6001:
        value = patient.GetIDNumber();
        break;
    case 6004:
        value = visit.GetAccount();
        break;
    case 6005:
        value = patient.GetLastName();
        break;
    case 6006:
        value = patient.GetFirstName();
        break;
    case 6007:
        value = patient.GetMiddleName();
        break;
    case 6008:
        // The bare race code is the value here, while item 6010 shows the same code as text and
        // keeps the number as value id.
        value = Integer(patient.GetRaceListID());
        break;
    case 6009:
        Enumerated(item, patient.GetSexListID(), {{1, "Masculin"}, {2, "Féminin"}, {3, "<Non spécifié >"}},
                   nullptr);
        break;
    case 6010:
        Enumerated(
            item, patient.GetRaceListID(),
            {{1, "Caucasien"}, {2, "Noir"}, {3, "Hispanique"}, {4, "Asiatique"}, {5, "<Non spécifié >"}},
            "Invalid race type: %d.");
        break;
    case 6011:
        item.valueID = Integer(patient.GetSyringeFlag());
        value = Flag(patient.GetSyringeFlag());
        break;
    case 6012:
        value = visit.GetProtocol().GetName();
        break;
    case 6013:
        value = DateTimeText(visit.GetRequestDateTime(), DateTimePart::DateAndTime);
        break;
    case 6014:
    case 6300:
        value = DateTimeText(visit.GetVisitDateTime(), DateTimePart::DateAndTime);
        break;
    case 6015:
        value = site.GetSiteName();
        break;
    case 6016:
        item.valueID = Integer(visit.GetReviewStatus().GetIdentifier());
        value = visit.GetReviewStatus().GetDescription();
        break;
    case 6017:
        item.valueID = Integer(visit.GetPosted());
        value = Flag(visit.GetPosted());
        break;
    case 6018:
        value = DateTimeText(visit.GetPostedDateTime(), DateTimePart::DateAndTime);
        break;
    case 6019:
        value = visit.GetDTXName();
        break;
    case 6020:
        value = HeightText(visit.GetHeight(), false);
        break;
    case 6021:
        value = WeightText(visit.GetWeight(), false);
        break;
    case 6022:
        value = Number(visit.GetBSA(), 2);
        break;
    case 6023:
        value = HeightText(visit.GetArmSpan(), false);
        break;
    case 6024:
        value = DateTimeText(patient.GetBirthday(), DateTimePart::DateOnly);
        break;
    case 6025:
        // The age unit is always years.
        value = Number(visit.GetAgeAtVisit(), 0);
        break;
    case 6038:
        value = visit.GetRoom();
        break;
    case 6040:
        value = patient.GetUserData();
        break;
    case 6046:
        value = visit.GetUserData();
        break;
    case 6047:
    case 6048:
    case 6049:
    case 6050:
        // Subtracts 6046 and not 6047 because the auxiliary fields are counted from 1: item 6047
        // reads field 1 and 6050 reads field 4.
        value = visit.GetVisitAuxData(id - 6046);
        break;
    case 6051:
        value = Number(visit.GetPackaDay(), 1);
        break;
    case 6052:
        value = Number(visit.GetPackYears(), 1);
        break;
    case 6053:
        value = Number(visit.GetQuitYears(), 1);
        break;
    case 6054:
        value = Number(visit.GetYearsSmoke(), 1);
        break;
    case 6055:
        Answer(item, visit.GetDyspneaID(),
               {{2, "Après effort grave"},
                {3, "Sur des collines et des escaliers"},
                {4, "Marche plus de 100 yards"},
                {5, "Marche moins de 100 yards"},
                {6, "Après tout effort"},
                {7, "Aucune Dyspnée"}},
               "Invalid dyspnea ID: %d.");
        break;
    case 6056:
        Answer(item, visit.GetCoughID(), {{2, "Productif"}, {3, "Non-Productif"}, {4, "Aucune Toux"}},
               "Invalid cough ID: %d.");
        break;
    case 6057:
        Answer(item, visit.GetWheezeID(),
               {{2, "Rare"}, {3, "Fréquent"}, {4, "Constamment"}, {5, "Aucun Sifflement"}},
               "Invalid wheeze ID: %d.");
        break;
    case 6058:
        Answer(item, visit.GetTobaccoID(), {{2, "Cigarette"}, {3, "Cigar"}, {4, "Pipe"}, {5, "Jamais Fumé"}},
               "Invalid tobacco ID: %d.");
        break;
    case 6059:
        // The stored temperature is passed as well as the converted one, since the stored one
        // decides whether the value is empty.
        value =
            Number(visit.GetTemperature(), ToDisplayUnits(temperatureVariableId, visit.GetTemperature()), 0);
        break;
    case 6060:
    {
        QVXPressure pressure;
        // The pressure is stored in mmHg and shown in the chosen unit without decimals. As with
        // the temperature, the stored number decides whether anything is shown.
        pressure.Set(visit.GetBarPress(), QVXPressure::MmHg);
        pressure.ConvertTo(m_pressureUnits);
        value = Number(visit.GetBarPress(), pressure.value, 0);
        break;
    }
    case 6062:
        value = Number(visit.GetHumidity(), 0);
        break;
    case 6064:
        value = visit.GetOccuExpos();
        break;
    case 6065:
        value = visit.GetIllness();
        break;
    case 6066:
        value = visit.GetMedication();
        break;
    case 6067:
        value = visit.GetDiagnosis();
        break;
    case 6068:
        value = visit.GetComments();
        break;
    case 6069:
        value = visit.GetPostComm();
        break;
    case 6070:
        value = visit.GetPFConsult();
        break;
    case 6084:
        value = site.GetSiteDivision();
        break;
    case 6085:
        value = site.GetSiteAddress();
        break;
    case 6086:
        value = site.GetSiteCity();
        break;
    case 6087:
        value = site.GetSiteState();
        break;
    case 6088:
        value = site.GetSiteZipCode();
        break;
    case 6089:
        value = site.GetSiteCountry();
        break;
    case 6090:
        value = site.GetSiteTelephone1();
        break;
    case 6091:
        value = site.GetSiteTelephone2();
        break;
    case 6092:
        value = site.GetSiteFax();
        break;
    case 6093:
        value = site.GetSiteEMail();
        break;
    case 6094:
        value = DateTimeText(test.GetStartTime(), DateTimePart::DateAndTime);
        break;
    case 6095:
        value = DateTimeText(test.GetEndTime(), DateTimePart::DateAndTime);
        break;
    case 6096:
        value = Integer(test.GetStartExerciseTime());
        break;
    case 6097:
        value = Integer(test.GetStartRecoveryTime());
        break;
    case 6098:
        value = test.GetProtocolName();
        break;
    case 6099:
        value = test.GetScriptName();
        break;
    case 6100:
        value = Number(visit.GetBMI(), m_registry.nBMIDecimals);
        break;
    case 6108:
        value = test.GetExConsult();
        break;
    case 6109:
        value = test.GetExerScript();
        break;
    case 6110:
    case 6111:
    case 6165:
    {
        // Must come before the calibration record is read. It takes the visit as a changeable
        // object, which is why the visit is passed without const through the whole chain of calls.
        // Among the items, just these three ask for the calibration data.
        LoadCalData(visit);
        const QVXCalibrationRecord& calibration = visit.GetCalibrationRecord();
        if (id == 6110)
            value = calibration.GetWorkstation().GetName();
        else if (id == 6111)
            value = calibration.GetHardware().GetHardwareDesc();
        else
            value = calibration.GetWorkstation().GetUserName();
        break;
    }
    case 6132:
    case 6134:
    case 6142:
        // These three items read the same workstation name and differ in when they show it. Item
        // 6132 needs no check here, since GetDemographicItem has already asked for an exercise
        // test; 6134 needs the ExFVLTest flag and 6142 the NICOTest flag. Without the flag the
        // value stays empty.
        if (id == 6132 || visit.GetTestFlag(id == 6134 ? QVXVisit::ExFVLTest : QVXVisit::NICOTest) != 0)
            value = test.GetWorkstation().GetName();
        break;
    case 6133:
    case 6135:
    case 6143:
        if (id == 6133 || visit.GetTestFlag(id == 6135 ? QVXVisit::ExFVLTest : QVXVisit::NICOTest) != 0)
            value = WorkstationHardwareText(test.GetWorkstation());
        break;
    case 6138:
        value = WeightText(visit.GetLeanBodyMass(), false);
        break;
    case 6141:
        // The bike is asked first, so a visit with both flags set shows "Vélo". With neither flag
        // the value is "Aucun" and not empty.
        value = visit.GetTestFlag(QVXVisit::BikeTest) != 0        ? "Vélo"
                : visit.GetTestFlag(QVXVisit::TreadmillTest) != 0 ? "Tapis"
                                                                  : "Aucun";
        break;
    case 6147:
        if (TestSeconds(test, seconds))
            value = DurationText(seconds);
        break;
    case 6148:
        if (TestSeconds(test, seconds))
        {
            // Takes each excluded window off the total before it is formatted. A test of 725
            // seconds with one excluded window of 60 leaves 665 and shows "11:05", while item 6147
            // still shows "12:05".
            for (const QVXGXTest::TimeWindow& exclusion : test.GetExclusions())
                seconds -= exclusion.end - exclusion.start;
            value = DurationText(seconds);
        }
        break;
    case 6150:
        value = WeightText(visit.GetWeight(), true);
        break;
    case 6151:
        value = HeightText(visit.GetHeight(), true);
        break;
    case 6152:
        value = HeightText(visit.GetArmSpan(), true);
        break;
    case 6153:
        value = WeightText(visit.GetLeanBodyMass(), true);
        break;
    case 6154:
        value = Integer(visit.GetProtocol().GetStages().GetCount());
        break;
    case 6155:
        // The same status as item 6016, but with the identifier as the value in place of the
        // description.
        value = Integer(visit.GetReviewStatus().GetIdentifier());
        break;
    case 6156:
        value = Integer(visit.GetKey().GetLongKey());
        break;
    case 6157:
        // Shows "1" when the patient carries a lock station and "0" when that field is empty; the
        // station itself is not given out.
        value = patient.GetLockStation().empty() ? "0" : "1";
        break;
    case 6158:
        value = DictionaryText<QVXGXECGInterpsCollection>();
        break;
    case 6159:
        value = DictionaryText<QVXGXStoppedReasonsCollection>();
        break;
    case 6160:
        value = Integer(test.GetExConExerStoppedBy());
        break;
    case 6161:
        value = test.GetExConECGInterpPre();
        break;
    case 6162:
        value = test.GetExConECGInterpExer();
        break;
    case 6163:
        value = test.GetExConECGInterpPost();
        break;
    case 6164:
        value = test.GetExConExerStoppedReason();
        break;
    case 6183:
        value = visit.GetPatVisitGUID();
        break;
    case 6301:
        value = DateTimeText(visit.GetVisitDateTime(), DateTimePart::TimeOnly);
        break;
    case 6302:
        value =
            JoinAddressParts(std::string(), site.GetSiteCity(), site.GetSiteState(), site.GetSiteZipCode());
        break;
    case 6303:
        value = JoinAddressParts(site.GetSiteAddress(), site.GetSiteCity(), site.GetSiteState(),
                                 site.GetSiteZipCode());
        break;
    case 6304:
        value = JoinFullName(patient.GetLastName(), patient.GetFirstName(), patient.GetMiddleName());
        break;
    case 6903:
        value = TodayText();
        break;
    default:
        // Items that have a label but no case, such as 6000 or 6400 to 6416, end here with an
        // empty value. The caller has already given them result code 0.
        break;
    }
}

CQVXExCalc::DemographicItem CQVXExCalc::GetDemographicItem(int32_t id, const QVXPatient& patient,
                                                           QVXVisit& visit)
{
    DemographicItem item;
    if (id < firstDemographicId || id > lastDemographicId)
        return item;
    if (IsServedElsewhere(id))
    {
        item.resultCode = 1;
        return item;
    }

    // The test flags, as "TRUE" or "FALSE" with the flag as value id.
    static const std::pair<int32_t, QVXVisit::TestFlag> flagItems[] = {
        {6071, QVXVisit::FVLTest},         {6072, QVXVisit::SVCTest},       {6073, QVXVisit::MVVTest},
        {6074, QVXVisit::FRCTest},         {6075, QVXVisit::DLCOTest},      {6078, QVXVisit::MipMepTest},
        {6079, QVXVisit::StaticTest},      {6080, QVXVisit::DynamicTest},   {6081, QVXVisit::DeltaCO2Test},
        {6082, QVXVisit::SBN2Test},        {6083, QVXVisit::BloodTest},     {6101, QVXVisit::PlethTest},
        {6102, QVXVisit::NICOTest},        {6103, QVXVisit::NKTCanopyTest}, {6104, QVXVisit::NKTVentTest},
        {6105, QVXVisit::NKTStandardTest}, {6106, QVXVisit::BikeTest},      {6107, QVXVisit::TreadmillTest},
        {6139, QVXVisit::ExFVLTest},       {6140, QVXVisit::P100Test},      {6166, QVXVisit::StrapRawTest},
        {6184, QVXVisit::StrapTGVTest},    {6185, QVXVisit::FOTTest},
    };
    // The flag items are finished here and have no case in DemographicValue. A new test flag needs
    // a row in this table and one in labels; without the latter it would return an empty label.
    for (const auto& [flagId, flag] : flagItems)
    {
        if (flagId == id)
        {
            item.resultCode = 0;
            item.label = GetDemographicLabelText(id);
            item.valueID = Integer(visit.GetTestFlag(flag));
            item.value = Flag(visit.GetTestFlag(flag));
            return item;
        }
    }

    // Items with an entry: those with a label, and the unlabelled ones.
    const bool unlabelled = id == 6154 || (id >= 6156 && id <= 6164);
    item.label = GetDemographicLabelText(id);
    // An id inside the range that has neither a label nor a place among the unlabelled ones, such
    // as 6187, returns the default item. A new item without a label must be added to the condition
    // above, or its case in DemographicValue is never reached.
    if (item.label.empty() && !unlabelled)
        return item;
    item.resultCode = 0;
    // Label and result code are already set, so the caller sees a known item that has no value for
    // this visit.
    if (IsExerciseTestItem(id) && !visit.HasExerciseTestFlag())
        return item;
    DemographicValue(id, patient, visit, item);
    return item;
}

HRESULT CQVXExCalc::ComposeDemographicData(QVXVisit& visit, const std::string& bstrDelimeter,
                                           const std::string& bstrDemographicIDs, std::string* bstrResults)
{
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    const QVXPatient* patient = visit.GetPatient();
    if (patient == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    // Must come before the first character of the delimiter is read below.
    if (bstrDelimeter.empty())
        return ReportError(EXCALC_ERR_DELIMITER);
    // The values are gathered in a local string, so the caller's result is replaced only once the
    // whole list is done.
    std::string joined;
    bool first = true;
    // The ids are split at the first character of the delimiter, but the values are joined with
    // all of it. With ", " the list is split at "," and the values come back separated by ", ".
    for (int32_t id : ParseIds(bstrDemographicIDs, bstrDelimeter[0]))
    {
        // Relies on the flag and not on whether the text is empty, because the first value may
        // itself be empty. An empty first value followed by "B" must give ",B" with the delimiter
        // ",", so that the values keep the places of their ids.
        if (!first)
            joined += bstrDelimeter;
        first = false;
        joined += GetDemographicItem(id, *patient, visit).value;
    }
    *bstrResults = std::move(joined);
    return S_OK;
}

HRESULT CQVXExCalc::DemographicListOutput(std::string* bstrResults)
{
    // Shared start of the three list calls. Any result other than S_OK is handed straight back, so
    // the callers go on to choose a visit only after both checks have passed.
    if (HRESULT result = GatedTextOutput(bstrResults); result != S_OK)
        return result;
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    return S_OK;
}

HRESULT CQVXExCalc::GetDemographicData(const std::string& bstrDelimeter, int32_t /*nDecimalPlaces*/,
                                       const std::string& bstrDemographicIDs, std::string* bstrResults)
{
    if (HRESULT result = DemographicListOutput(bstrResults); result != S_OK)
        return result;
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    return ComposeDemographicData(*visit, bstrDelimeter, bstrDemographicIDs, bstrResults);
}

HRESULT CQVXExCalc::GetDemographicDataByVisitIndex(int32_t nVisitIndex, const std::string& bstrDelimeter,
                                                   int32_t /*nDecimalPlaces*/,
                                                   const std::string& bstrDemographicIDs,
                                                   std::string* bstrResults)
{
    if (HRESULT result = DemographicListOutput(bstrResults); result != S_OK)
        return result;
    // No open patient file counts as zero visits, so every index then fails with the same error as
    // one that is out of range. Indexes start at 0, and with three visits 2 is the last valid one.
    const int visitCount = m_currentPatientFile == nullptr ? 0 : m_currentPatientFile->GetVisits().GetCount();
    if (nVisitIndex < 0 || nVisitIndex >= visitCount)
        return ReportError(EXCALC_ERR_NO_SUCH_VISIT);
    QVXVisit* visit = m_currentPatientFile->GetVisits().GetItemAs(nVisitIndex);
    return ComposeDemographicData(*visit, bstrDelimeter, bstrDemographicIDs, bstrResults);
}

HRESULT CQVXExCalc::GetDemographicDataByVisitID(int32_t lPatVisitID, const std::string& bstrDelimeter,
                                                int32_t /*nDecimalPlaces*/,
                                                const std::string& bstrDemographicIDs,
                                                std::string* bstrResults)
{
    if (HRESULT result = DemographicListOutput(bstrResults); result != S_OK)
        return result;
    if (m_currentPatientFile != nullptr)
    {
        QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
        for (int index = 0; index < visits.GetCount(); ++index)
        {
            QVXVisit* visit = visits.GetItemAs(index);
            // Compares the stored key of each visit and not its position in the collection. The
            // first match is used; without a match or without an open file the call ends in the
            // error below.
            if (visit->GetKey().GetLongKey() == lPatVisitID)
                return ComposeDemographicData(*visit, bstrDelimeter, bstrDemographicIDs, bstrResults);
        }
    }
    return ReportError(EXCALC_ERR_NO_SUCH_VISIT);
}

HRESULT CQVXExCalc::GetHISDemographicData(const std::string& /*bstrDelimeter*/, int32_t nID,
                                          std::string* bstrLabel, std::string* bstrValueID,
                                          std::string* bstrInfo, int32_t* nResultCode)
{
    if (bstrLabel == nullptr || bstrValueID == nullptr || bstrInfo == nullptr || nResultCode == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        // Clears all four outputs when the view right is missing, so a caller that ignores the
        // return code does not go on showing an earlier item. The later error returns leave the
        // outputs as they were.
        bstrLabel->clear();
        bstrValueID->clear();
        bstrInfo->clear();
        *nResultCode = 0;
        return E_ACCESSDENIED;
    }
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    if (m_currentPatientFile == nullptr)
        return ReportError(EXCALC_ERR_NO_PATIENT);
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    // The call returns S_OK for unknown ids too. Callers have to look at nResultCode to tell a
    // known item with an empty value, which has 0, from one that another server answers, which has
    // 1.
    DemographicItem item = GetDemographicItem(nID, m_currentPatientFile->GetPatient(), *visit);
    *bstrLabel = std::move(item.label);
    *bstrValueID = std::move(item.valueID);
    *bstrInfo = std::move(item.value);
    *nResultCode = item.resultCode;
    return S_OK;
}

HRESULT CQVXExCalc::GetDemographicLabel(int32_t lID, std::string* bstrLabel)
{
    if (bstrLabel == nullptr)
        return E_POINTER;
    *bstrLabel = GetDemographicLabelText(lID);
    // An id without a row in labels gives an empty label and still S_OK. This lookup needs neither
    // initialized units nor an open visit.
    return S_OK;
}

HRESULT CQVXExCalc::SetDemographicData(int32_t lID, const std::string& strData)
{
    if (!CheckEditRight())
        return E_ACCESSDENIED;
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    visit->SetModified(true);
    QVXGXTest& test = visit->GetGXTest();
    switch (lID)
    {
    case 6160:
        // The code is kept in one byte.
        test.SetExConExerStoppedBy(static_cast<uint8_t>(std::clamp(std::atoi(strData.c_str()), 0, 255)));
        break;
    // These four texts are stored as given. The same ids return them in DemographicValue, so a
    // value set here can be read back while the visit has an exercise test flag.
    case 6161:
        test.SetExConECGInterpPre(strData);
        break;
    case 6162:
        test.SetExConECGInterpExer(strData);
        break;
    case 6163:
        test.SetExConECGInterpPost(strData);
        break;
    case 6164:
        test.SetExConExerStoppedReason(strData);
        break;
    default:
        return S_OK;
    }
    // The owner stores the test only when it is marked too.
    test.SetModified(true);
    return S_OK;
}
