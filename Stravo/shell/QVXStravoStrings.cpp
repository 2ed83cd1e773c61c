#include "QVXStravoStrings.h"

#include "QVXStringTable.h"

namespace
{
struct DefaultText
{
    int id;
    const char* text;
};

const DefaultText DEFAULT_TEXTS[] = {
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
};
} // namespace

std::string QVXStravoLoadString(int id)
{
    std::string text;
    if (QVXStringTable::Load(id, text))
        return text;
    for (const DefaultText& entry : DEFAULT_TEXTS)
        if (entry.id == id)
            return entry.text;
    return std::string();
}
