#pragma once

// Results of the data store's operations.

// Every open operation.
enum DS_OPEN_RETURN
{
    DS_OPEN_SUCCESS = 0,
    // The database opened but has another schema version; it is closed again.
    DS_OPEN_INVALID_VERSION = 1,
    DS_OPEN_FAILURE = 2
};

// Every load: nothing loaded means no key, no row, an invalid sort
// criterion, a required nested load that failed, or a database error.
enum DS_LOAD_RETURN
{
    DS_LOAD_SUCCESS = 0,
    DS_LOAD_FAILURE = 1
};

// Every store. A per-entity code means the object says it exists but its key
// is not set or its row is gone; the object is then as it was before.
enum DS_STORE_RETURN
{
    DS_STORE_SUCCESS = 0,
    DS_STORE_PROTOCOL_NOT_FOUND = 1,
    DS_STORE_FAILURE = 5,
    DS_STORE_VISIT_NOT_FOUND = 6,
    DS_STORE_PATIENT_NOT_FOUND = 7,
    DS_STORE_STAFF_NOT_FOUND = 9,
    DS_STORE_ROLE_NOT_FOUND = 10,
    DS_STORE_SITE_NOT_FOUND = 12,
    DS_STORE_GX_TEST_NOT_FOUND = 14,
    DS_STORE_CALIBRATION_NOT_FOUND = 15,
    DS_STORE_CONFIG_NOT_FOUND = 16,
    DS_STORE_BREATH_THRESHOLD_NOT_FOUND = 17,
    DS_STORE_ALARM_SET_NOT_FOUND = 18,
    DS_STORE_GX_SCRIPT_NOT_FOUND = 19,
    DS_STORE_STD_EVENT_NOT_FOUND = 20,
    DS_STORE_GX_PREDICTEDS_NOT_FOUND = 21,
    DS_STORE_INTERP_DOCTOR_NOT_FOUND = 22,
    DS_STORE_PRED_AUTHOR_NOT_FOUND = 23,
    DS_STORE_GX_PRED_AUTHOR_NOT_FOUND = 24,
    DS_STORE_DEFINITION_NOT_FOUND = 25,
    DS_STORE_HEADER_NOT_FOUND = 26,
    DS_STORE_REPORT_NOT_FOUND = 27,
    DS_STORE_WORKSTATION_NOT_FOUND = 28
};

// Patient locks.
enum DS_LOCK_RETURN
{
    DS_LOCK_SUCCESS = 0,
    // No patient key, no workstation to hold it, or held by another.
    DS_LOCK_FAILURE = 1
};

enum DS_UNLOCK_RETURN
{
    DS_UNLOCK_SUCCESS = 0,
    DS_UNLOCK_FAILURE = 1
};

enum DS_CHECK_LOCK_STATUS_RETURN
{
    DS_NOT_LOCKED = 0,
    DS_LOCKED_BY_THIS_WORKSTATION = 1,
    DS_LOCKED_BY_OTHER_WORKSTATION = 2
};

// The copies to the workstation's local database.
enum DS_COPY_TO_LOCAL_RETURN
{
    // The local database could not be opened, or nothing could be copied.
    DS_COPY_TO_LOCAL_OPEN_FAILED = 0,
    // The local database already holds visits: nothing was copied.
    DS_COPY_TO_LOCAL_HAS_VISITS = 1,
    DS_COPY_TO_LOCAL_SUCCESS = 2
};
