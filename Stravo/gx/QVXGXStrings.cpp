/*
 * Holds the English default texts of the gas exchange screens and hands them out by id. The table
 * is private to this source, so callers reach a text through the one function at the end, which
 * passes the id and the whole table to the shared default text loader. Many entries are
 * printf-style patterns rather than finished sentences. The caller gets the pattern with its
 * placeholders still in it and fills in the values itself.
 */
#include "QVXGXStrings.h"

#include "QVXDefaultTexts.h"

namespace
{
// Placeholders are a contract with the code that formats the text: their number, order and type
// must stay as they are when the wording changes. "Time: %d:%02d" takes two integers, so 3 and 7
// give "Time: 3:07". The ramp range texts take four strings (protocol, device, value, limit), so
// numbers must be turned into text first; the stage texts take an integer stage number after the
// device. Entries such as "O2%" and "Resp time 2-90% (sec)" hold a bare percent sign and must be
// shown as they are, never used as a format. Split literals join without a gap, hence the trailing
// spaces.
const QVXDefaultText DEFAULT_TEXTS[] = {
    {IDS_GX_SETTINGS, "Settings"},
    {IDS_GX_NO_SCRIPT, "No script has been set."},
    {IDS_GX_INVALID_SCRIPT, "Invalid GXScript %d"},
    {IDS_GX_INVALID_SCRIPT_TYPE, "Invalid script type: %d."},
    {IDS_GX_INVALID_NKT_CONFIG, "Invalid NKT Config %d"},
    {IDS_GX_LOAD_SCRIPTS_FAILED, "Unable to load GXScript list."},
    {IDS_GX_REPLACE_TEST, "A Gas Exchange test already exists for this visit, would you like to replace it?"},
    {IDS_GX_TURN_PUMP_OFF, "Would you like to turn the pump off?"},
    {IDS_GX_CONFIRM_EXERCISE, "Confirm:  Go to Exercise?"},
    {IDS_GX_ERGOMETER_ERROR, "Error communicating with ergometer."},
    {IDS_GX_REST, "Rest"},
    {IDS_GX_FREEWHEEL, "Freewheel"},
    {IDS_GX_RAMPING, "Ramping"},
    {IDS_GX_STAGE_OF, "Stage %d of %d"},
    {IDS_GX_STAGE_TIME, "Time: %d:%02d"},
    {IDS_GX_WATTS, "Watts: %0.0f"},
    {IDS_GX_SPEED, "Speed: %0.1f"},
    {IDS_GX_RPM, "RPM: %0.0f"},
    {IDS_GX_GRADE, "Grade: %0.1f"},
    {IDS_GX_REST_TIME, "Rest Time"},
    {IDS_GX_TOTAL_TIME, "Total Time"},
    {IDS_GX_EXERCISE_TIME, "Exercise Time"},
    {IDS_GX_RECOVERY_TIME, "Recovery Time"},
    {IDS_GX_TESTING, "Testing"},
    {IDS_GX_EXERCISE, "Exercise"},
    {IDS_GX_RECOVERY, "Recovery"},
    {IDS_GX_PRESS_START, "Press Start Button"},
    {IDS_GX_PRESS_CALIBRATION, "Press Calibration Button"},
    {IDS_GX_READY_IN, "Ready to test in"},
    {IDS_GX_PERFORMING_AUTOCAL, "Performing AutoCal"},
    {IDS_GX_CALIBRATION_FAILED, "Calibration failed!"},
    {IDS_GX_COMMUNICATION_ERROR, "Communication Error"},
    {IDS_GX_TIMED_OUT, "Communication Error:  Timed Out"},
    {IDS_GX_FLOW_OFFSET, "Flow offset is out of range."},
    {IDS_GX_NO_FACTORY_SETUP, "No GX factory setup has been performed."},
    {IDS_GX_NO_CAL_BOX, "The gas calibration box is not connected!"},
    {IDS_GX_CANT_SAVE_CALIBRATION, "Can't save calibration record."},
    {IDS_GX_BAR_PRESSURE_RANGE, "Barometric pressure is out of range!"},
    {IDS_GX_TEMPERATURE_RANGE, "Temperature is out of range!"},
    {IDS_GX_HUMIDITY_RANGE, "Humidity is out of range!"},
    {IDS_GX_REFERENCE_GAS, "Reference Gas"},
    {IDS_GX_CALIBRATION_GAS, "Calibration Gas"},
    {IDS_GX_O2_PERCENT, "O2%"},
    {IDS_GX_CO2_PERCENT, "CO2%"},
    {IDS_GX_GAIN, "Gain"},
    {IDS_GX_OFFSET, "Offset (V)"},
    {IDS_GX_PHASE_DELAY, "Phase Delay (sec)"},
    {IDS_GX_DELAY_CHANGE, "Delay Change (sec)"},
    {IDS_GX_RESPONSE_TIME, "Resp time 2-90% (sec)"},
    {IDS_GX_CAL_COUNT, "Cal Count"},
    {IDS_GX_RANGE_RAMP_LOW, "The %s protocol goes outside the range of your exercise device (%s).\nRamping "
                            "Speed:  %s < device min (%s)."},
    {IDS_GX_RANGE_RAMP_HIGH, "The %s protocol goes outside the range of your exercise device (%s).\nRamping "
                             "Speed:  %s > device max (%s)."},
    {IDS_GX_RANGE_STAGE_LOW, "The %s protocol goes outside the range of your exercise device (%s).\nStage "
                             "%d:  %s < device min (%s)."},
    {IDS_GX_RANGE_STAGE_HIGH, "The %s protocol goes outside the range of your exercise device (%s).\nStage "
                              "%d:  %s > device max (%s)."},
    {IDS_GX_SETSPEED_RUNNING, "SetSpeed command still running."},
    {IDS_GX_BAD_DATA_FORMAT, "Incorrct data format."},
    {IDS_GX_DEVICE_NOT_RESPONDING, "Device not responding."},
    {IDS_GX_MARK_START_EXERCISE, "Start Ex"},
    {IDS_GX_MARK_START_RECOVERY, "Start Rec"},
    {IDS_GX_MARK_AT, "AT"},
    {IDS_GX_MARK_RC, "RC"},
    {IDS_GX_MARK_VO2_MAX, "VO2 Max"},
    {IDS_GX_NO_PROTOCOL, "No exercise protocol is selected for this test."},
    {IDS_GX_CANT_SAVE_TEST, "The test could not be stored."},
    {IDS_GX_NO_SCRIPT_SET_UP,
     "No exercise script is set up in this database: the exercise test needs a \"Bike\" or a \"Treadmill\" "
     "script. Scripts come with the site's database set-up. Exercise protocols are set up under Tools, GX "
     "Protocol; the bike and the treadmill under Tools, External Devices."},
    {IDS_GX_NO_DEVICE_PROTOCOL,
     "No exercise protocol for the %s is set up. Exercise protocols are set up under Tools, GX Protocol."},
    {IDS_GX_END_TEST_AND_LEAVE, "A test is running. End it and leave this screen?"},
    {IDS_GX_STOP_CALIBRATION_AND_LEAVE, "A calibration is running. Stop it and leave this screen?"},
    {IDS_GX_HAND_AT_OUTSIDE,
     "The AT placed by hand now lies outside the exercise, before Start Exercise or after "
     "Start Rec. It is kept; place it again in the AT view if it is wrong."},
    {IDS_GX_HAND_RC_OUTSIDE,
     "The RC placed by hand now lies outside the exercise, before Start Exercise or after "
     "Start Rec. It is kept; place it again in the AT view if it is wrong."},
};
} // namespace

// Returns a string of the caller's own, so it can be kept or changed without touching the table.
// An id needs a row in the table to have a default text here.
std::string QVXGXLoadString(int id)
{
    // Only the id goes in, so no value can be filled in at this point: IDS_GX_STAGE_OF stays
    // "Stage %d of %d" until the caller formats it with two integers.
    return QVXLoadDefaultText(id, DEFAULT_TEXTS);
}
