#pragma once

#include <cstdint>
#include <string>

// The error codes the calculation server raises, with the texts clients
// show. A code without a message (1027-1032 and codes outside 1000-1034)
// is described by the prefix alone.
enum QVX_EXCALC_ERROR : int32_t
{
    EXCALC_ERR_OPEN_DATABASE = 1000,
    EXCALC_ERR_PATIENT_NOT_FOUND = 1001,
    EXCALC_ERR_VISIT_NOT_FOUND = 1002,
    EXCALC_ERR_EX_TEST_NOT_FOUND = 1003,
    EXCALC_ERR_NO_PATIENT = 1004,
    EXCALC_ERR_NO_VISIT = 1005,
    EXCALC_ERR_NO_FVC_DATA = 1006,
    EXCALC_ERR_NO_MVV_DATA = 1007,
    EXCALC_ERR_LOAD_VARIABLES = 1008,
    EXCALC_ERR_VARIABLE_INDEX = 1009,
    EXCALC_ERR_INDEX = 1010,
    EXCALC_ERR_NO_SUCH_VISIT = 1011,
    EXCALC_ERR_NOT_IMPLEMENTED = 1012,
    EXCALC_ERR_NOT_COMPUTED = 1013,
    EXCALC_ERR_BREATH_INDEX = 1014,
    EXCALC_ERR_BREATH_COUNT = 1015,
    EXCALC_ERR_PARAMETER_ID = 1016,
    EXCALC_ERR_DECIMAL_PLACES = 1017,
    EXCALC_ERR_DELIMITER = 1018,
    EXCALC_ERR_ROW_INDEX = 1019,
    EXCALC_ERR_DATA_TYPE = 1020,
    EXCALC_ERR_PARAMETER_OR_DATA_TYPE = 1021,
    EXCALC_ERR_SI_UNIT = 1022,
    EXCALC_ERR_HEIGHT_UNIT = 1023,
    EXCALC_ERR_WEIGHT_UNIT = 1024,
    EXCALC_ERR_UNITS_NOT_INITIALIZED = 1025,
    EXCALC_ERR_TREND_COUNT_MISMATCH = 1026,
    EXCALC_ERR_1027 = 1027,
    EXCALC_ERR_STAGE_RANGE = 1028,
    EXCALC_ERR_STAGE_START = 1029,
    EXCALC_ERR_TIME_RANGE = 1030,
    EXCALC_ERR_TIME_START = 1031,
    EXCALC_ERR_1032 = 1032,
    EXCALC_ERR_PRESSURE_UNIT = 1033,
    EXCALC_ERR_UNKNOWN_FUNCTION = 1034,
};

// Every description begins with this text.
extern const char* const QVX_EXCALC_ERROR_PREFIX;

// The stored message of a code, with its placeholder unfilled; null for a
// code without a message.
const char* QVXExCalcErrorMessage(int32_t code);
// Whether the code's message has a number placeholder.
bool QVXExCalcErrorHasValue(int32_t code);
// The description of a code: the prefix, then the message with the
// offending value formatted into its placeholder.
std::string QVXExCalcErrorDescription(int32_t code, int32_t value = 0);
// The same for a message whose offending value is a text (a patient key or
// identification number).
std::string QVXExCalcErrorDescription(int32_t code, const std::string& value);

// What a failed method leaves behind for its caller.
struct QVXExCalcException
{
    int32_t code = 0;
    std::string description;
    int32_t helpContext = 0;
};
