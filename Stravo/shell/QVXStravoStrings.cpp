/*
 * Turns text ids and unit codes into the words that the screens show. Everything rests on
 * QVXStravoLoadString, which asks the string table first and the built-in DEFAULT_TEXTS second.
 * QVXStravoFormatString loads a pattern that way and puts the caller's values in place of its
 * markers. The unit functions map a code to a text id through a small array and load that text, so
 * unit names can be replaced in the string table like other texts.
 */
#include "QVXStravoStrings.h"

#include "QVXDefaultTexts.h"

namespace
{
// The search runs from the top and stops at the first match, so the order of entries is free, but
// a second entry with the same id would never be read. Markers such as %1 are filled by
// QVXStravoFormatString: a new wording must keep them, or the value silently drops out of the
// message. A text must not be null, since the loader turns the pointer into a std::string.
const QVXDefaultText DEFAULT_TEXTS[] = {
    {IDS_BACK, "Back"},
    {IDS_SITE_EXPLANATION, "The Site Name will appear on the top line of every report.  The Division will "
                           "appear on the second line."},
    {IDS_SITE_NAME, "Site Name:"},
    {IDS_SITE_DIVISION, "Division:"},
    {IDS_SITE_NAME_REQUIRED, "Site Name is required!"},
    {IDS_CANT_STORE_SITE, "Can't store site!"},
    {IDS_CANT_STORE_WORKSTATION, "Can't store workstation!"},
    {IDS_COMMENTS, "Comments:"},
    {IDS_HUB_ZERO_FLOW, "Zero Flow"},
    {IDS_HUB_STRAP, "Strap"},
    {IDS_HUB_FVC, "FVC"},
    {IDS_HUB_SVC, "SVC"},
    {IDS_HUB_MVV, "MVV"},
    {IDS_HUB_REPORTS, "Reports"},
    {IDS_HUB_STRAP_TGV, "Strap TGV"},
    {IDS_HUB_GX_TEST, "GX Test"},
    {IDS_HUB_CANOPY, "Canopy"},
    {IDS_HUB_DIRECT_CONNECT, "Direct Connect"},
    {IDS_HUB_NICO, "NICO"},
    {IDS_HUB_UNSTORED_ENTRIES, "The entries on this screen are not stored.\n\nDo you want to discard them?"},
    {IDS_HUB_LOCKED_NO_STORE, "This patient is open on another workstation; nothing can be stored here."},
    {IDS_HUB_CANT_SAVE_PATIENT, "Can't save patient."},
    {IDS_HUB_CANT_SAVE_VISIT, "Can't save visit."},
    {IDS_HUB_CALCULATING_PREDICTEDS, "\n\rCalculating predicteds ..."},
    {IDS_HUB_ZERO_FLOW_UNAVAILABLE, "Zeroing the flowmeter is not available in this version."},
    {IDS_HUB_STRAP_UNAVAILABLE, "The strap test is not available in this version."},
    {IDS_HUB_FVC_UNAVAILABLE, "The FVC test is not available in this version."},
    {IDS_HUB_SVC_UNAVAILABLE, "The SVC test is not available in this version."},
    {IDS_HUB_MVV_UNAVAILABLE, "The MVV test is not available in this version."},
    {IDS_HUB_STRAP_TGV_UNAVAILABLE, "The strap TGV test is not available in this version."},
    {IDS_HUB_GX_EXERCISE_UNAVAILABLE, "The exercise gas-exchange test is not available in this version."},
    {IDS_HUB_GX_METABOLIC_UNAVAILABLE, "The metabolic gas-exchange test is not available in this version."},
    {IDS_HUB_GX_CANOPY_UNAVAILABLE, "The canopy gas-exchange test is not available in this version."},
    {IDS_HUB_GX_DIRECT_CONNECT_UNAVAILABLE,
     "The direct-connect gas-exchange test is not available in this version."},
    {IDS_HUB_NICO_UNAVAILABLE, "The NICO test is not available in this version."},
    {IDS_HUB_REPORTS_UNAVAILABLE, "The reports are not available in this version."},
    {IDS_HUB_PRIMARY_CARE_REPORT_UNAVAILABLE, "The primary-care report is not available in this version."},
    {IDS_TOOLS_CALIBRATION, "Calibration"},
    {IDS_TOOLS_PROTOCOL_EDITOR, "Protocol Editor"},
    {IDS_TOOLS_GX_PROTOCOL, "GX Protocol"},
    {IDS_TOOLS_UNITS, "Units"},
    {IDS_TOOLS_SITE, "Site"},
    {IDS_TOOLS_SETUP_PREDICTEDS, "Setup Predicteds"},
    {IDS_TOOLS_EXTERNAL_DEVICES, "External Devices"},
    {IDS_TOOLS_DATABASE_TOOLS, "Database Tools"},
    {IDS_TOOLS_DESKTOP, "Desktop"},
    {IDS_TOOLS_CLOSE, "Close"},
    {IDS_TOOLS_OPERATING_MODE, "Operating Mode:"},
    {IDS_TOOLS_LIMIT_CALCULATIONS, "Limit Calculations:"},
    {IDS_TOOLS_PRIMARY_CARE_MODE, "Primary Care (NLHEP)"},
    {IDS_TOOLS_COMPLETE_MODE, "Complete"},
    {IDS_TOOLS_LIMITS_SD, "SD"},
    {IDS_TOOLS_LIMITS_PERCENT_PREDICTED, "% Predicted"},
    {IDS_TOOLS_PUMP_OFF, "Would you like to turn the pump off?"},
    {IDS_UNITS_TITLE, "Units"},
    {IDS_UNITS_APPLY, "Apply"},
    {IDS_UNITS_HEIGHT, "Height:"},
    {IDS_UNITS_WEIGHT, "Weight:"},
    {IDS_UNITS_SPECIFIC_CONDUCTANCE, "sGaw / sRaw:"},
    {IDS_UNITS_TEMPERATURE, "Temperature:"},
    {IDS_UNITS_BAROMETRIC_PRESSURE, "Barometric Pressure:"},
    {IDS_UNITS_SPEED, "Speed:"},
    {IDS_LIST_NEW_PATIENT, "New Patient"},
    {IDS_LIST_NEW_VISIT, "New Visit"},
    {IDS_LIST_OPEN_VISIT, "Open Visit"},
    {IDS_LIST_FIND_VISIT, "Find Visit"},
    {IDS_LIST_TOOLS, "Tools"},
    {IDS_LIST_SHUTDOWN, "Shutdown"},
    {IDS_LIST_PATIENT_ID, "Patient ID"},
    {IDS_LIST_LAST_NAME, "Last Name"},
    {IDS_LIST_FIRST_NAME, "First Name"},
    {IDS_LIST_MIDDLE_NAME, "Middle Name"},
    {IDS_LIST_VISIT_DATE, "Visit Date"},
    {IDS_LIST_LOADING, "\nLoading the visit list ..."},
    {IDS_LIST_CANT_LOAD_LIST, "Can't load Patient-Visit collection."},
    {IDS_LIST_CANT_LOAD_PATIENT, "Can't load patient."},
    {IDS_LIST_CANT_LOAD_VISIT, "Can't load visit."},
    {IDS_LIST_FIRST_VISITS_ONLY,
     "The list shows the first %1 visits only. Sort by another column to reach the others."},
    {IDS_LIST_SHUTDOWN_QUESTION, "Are you sure you want to shut down the system?"},
    {IDS_LIST_IMPLAUSIBLE_READING, "The instrument's reading is implausible:%1\n\nThe visit keeps its "
                                   "default value. Check the conditions before testing."},
    {IDS_LIST_READING_TEMPERATURE, "\ntemperature %1 C"},
    {IDS_LIST_READING_PRESSURE, "\npressure %1 mmHg"},
    {IDS_LIST_READING_HUMIDITY, "\nhumidity %1 %"},
    {IDS_FIND_LABEL, "Find %1:"},
    {IDS_FIND_CLOSE_KEYBOARD, "Close Keyboard"},
    {IDS_PAGE_NEXT, ">>"},
    {IDS_PAGE_LAST, "Last:"},
    {IDS_PAGE_FIRST, "First:"},
    {IDS_PAGE_MIDDLE, "Middle:"},
    {IDS_PAGE_ID, "ID:"},
    {IDS_PAGE_GENDER, "Gender:"},
    {IDS_PAGE_RACE, "Race:"},
    {IDS_PAGE_DOB, "DOB:"},
    {IDS_PAGE_HEIGHT, "Ht:"},
    {IDS_PAGE_WEIGHT, "Wt:"},
    {IDS_PAGE_MALE, "Male"},
    {IDS_PAGE_FEMALE, "Female"},
    {IDS_PAGE_UNSPECIFIED, "Unspecified"},
    {IDS_PAGE_CAUCASIAN, "Caucasian"},
    {IDS_PAGE_BLACK, "Black"},
    {IDS_PAGE_HISPANIC, "Hispanic"},
    {IDS_PAGE_ASIAN, "Asian"},
    {IDS_PAGE_LAST_NAME_REQUIRED, "Last Name is required!"},
    {IDS_PAGE_ID_REQUIRED, "ID is required!"},
    {IDS_PAGE_INVALID_DOB, "Invalid DOB!"},
    {IDS_PAGE_GENDER_REQUIRED, "Gender is required!"},
    {IDS_PAGE_RACE_REQUIRED, "Race is required!"},
    {IDS_PAGE_DUPLICATE_ID, "Another patient already has this ID!"},
    {IDS_PAGE_INVALID_HEIGHT, "Invalid height!"},
    {IDS_PAGE_INVALID_WEIGHT, "Invalid weight!"},
    {IDS_PAGE_TEMPERATURE, "Temperature:"},
    {IDS_PAGE_PRESSURE, "Pressure:"},
    {IDS_PAGE_HUMIDITY, "Humidity:"},
    {IDS_PAGE_PERCENT, "%"},
    {IDS_PAGE_PHYSICIAN, "Physician:"},
    {IDS_PAGE_TECHNICIAN, "Technician:"},
    {IDS_PAGE_PROTOCOL, "Protocol:"},
    {IDS_PAGE_CANT_LOAD_PROTOCOLS, "Unable to load protocol list!"},
    {IDS_HUB_PATIENT_LOCKED, "This patient is open on another workstation (%1).\n\nIt cannot be opened here "
                             "until that workstation closes it."},
    {IDS_HUB_UNKNOWN_HOLDER, "unknown"},
    {IDS_UNIT_UNKNOWN, "??"},
    {IDS_UNIT_OZ, "oz"},
    {IDS_UNIT_LB, "lb"},
    {IDS_UNIT_KG, "kg"},
    {IDS_UNIT_GM, "gm"},
    {IDS_UNIT_IN, "in"},
    {IDS_UNIT_FT, "ft"},
    {IDS_UNIT_M, "m"},
    {IDS_UNIT_CMS, "cms"},
    {IDS_UNIT_MMHG, "mmHg"},
    {IDS_UNIT_CMH2O, "cmH2O"},
    {IDS_UNIT_KPA, "kPa"},
    {IDS_UNIT_HPA, "hPa"},
    {IDS_UNIT_TORR, "torr"},
    {IDS_UNIT_INHG, "inHg"},
    {IDS_UNIT_INH2O, "inH2O"},
    {IDS_UNIT_CELSIUS, "C"},
    {IDS_UNIT_FAHRENHEIT, "F"},
    {IDS_UNIT_ENGLISH, "English"},
    {IDS_UNIT_SI, "SI"},
    {IDS_UNIT_KPH, "KPH"},
    {IDS_UNIT_MPH, "MPH"},
    {IDS_STATUS_ZEROING_FLOW, "\nZeroing flowmeter ..."},
    {IDS_STATUS_READING_AMBIENT, "\nReading pressure, temperature, and humidity ..."},
    {IDS_SPLASH_TOUCH_ME, "Touch Me!!!!"},
    {IDS_SPLASH_VERSION, "Stravo v1.1.0.11"},
};

// Weight and height codes count from 1, pressure codes from 0; temperature
// codes are 2 and 3.
const int WEIGHT_UNIT_NAMES[] = {IDS_UNIT_OZ, IDS_UNIT_LB, IDS_UNIT_KG, IDS_UNIT_GM};
// In these arrays the place of an entry is its code, so a new unit belongs at the end; one put in
// the middle would rename the codes after it.
const int HEIGHT_UNIT_NAMES[] = {IDS_UNIT_IN, IDS_UNIT_FT, IDS_UNIT_M, IDS_UNIT_CMS};
// Code 0 is mmHg and code 6, the last, is inH2O.
const int PRESSURE_UNIT_NAMES[] = {IDS_UNIT_MMHG, IDS_UNIT_CMH2O, IDS_UNIT_KPA,  IDS_UNIT_HPA,
                                   IDS_UNIT_TORR, IDS_UNIT_INHG,  IDS_UNIT_INH2O};
const int TEMPERATURE_UNIT_NAMES[] = {IDS_UNIT_CELSIUS, IDS_UNIT_FAHRENHEIT};

// Count is deduced from the array, so the upper bound follows by itself when a unit is added.
// firstCode is the code that names[0] stands for and has to agree with the array passed.
template <size_t Count> std::string UnitName(const int (&names)[Count], int firstCode, int unit)
{
    // Temperature code 3 less the first code 2 gives index 1, Fahrenheit. Codes 1 and 4 give -1
    // and 2, both outside the two entries, and end as the unknown text.
    const int index = unit - firstCode;
    // Both bounds are tested before the array is read, and the cast keeps the comparison between
    // signed numbers.
    return QVXStravoLoadString(index >= 0 && index < int(Count) ? names[index] : IDS_UNIT_UNKNOWN);
}
} // namespace

std::string QVXStravoLoadString(int id)
{
    // The array itself is passed, not a pointer, because the template takes its length from the
    // type. An id found nowhere yields an empty string, not an error.
    return QVXLoadDefaultText(id, DEFAULT_TEXTS);
}

// Copies the pattern in a single pass, swapping markers for arguments: "Find %1:" with "Last Name"
// becomes "Find Last Name:". Markers may repeat or stand in another order, so a string table entry
// can rearrange a sentence. Inserted values are not scanned again, so a "%1" inside an argument
// stays as it is.
std::string QVXStravoFormatString(int id, std::initializer_list<std::string> arguments)
{
    const std::string pattern = QVXStravoLoadString(id);
    std::string text;
    for (size_t index = 0; index < pattern.size(); ++index)
    {
        // A percent sign at the very end has no follower; the null character then fails the digit
        // test and the sign is copied, as with the last one in "humidity %1 %".
        const char next = index + 1 < pattern.size() ? pattern[index + 1] : '\0';
        // Markers count from 1 and arguments from 0, so '1' gives 0 and '3' gives 2. For a
        // character below '1' the result wraps to a huge number, but the digit test fails first.
        const size_t argument = size_t(next - '1');
        // Only one digit is read: "%12" is the first argument followed by a plain 2.
        if (pattern[index] == '%' && next >= '1' && next <= '9' && argument < arguments.size())
        {
            // An initializer_list has no index operator, so the argument is reached from begin().
            text += *(arguments.begin() + argument);
            // Skips the digit; the loop's own increment then moves past it to the next character.
            ++index;
            continue;
        }
        // A marker without an argument lands here too and stays visible: with one argument, "%2"
        // is shown as "%2".
        text += pattern[index];
    }
    return text;
}

std::string QVXWeightUnitName(int unit)
{
    // Code 1 is oz and code 4 is gm; 0 and 5 give the unknown text.
    return UnitName(WEIGHT_UNIT_NAMES, 1, unit);
}

std::string QVXHeightUnitName(int unit)
{
    return UnitName(HEIGHT_UNIT_NAMES, 1, unit);
}

std::string QVXPressureUnitName(int unit)
{
    // Here 0 is a real unit, whereas for weight and height it is unknown.
    return UnitName(PRESSURE_UNIT_NAMES, 0, unit);
}

std::string QVXTemperatureUnitName(int unit)
{
    return UnitName(TEMPERATURE_UNIT_NAMES, 2, unit);
}
