#pragma once

#include "QVXAssert.h"

// The data store's reports name its module instead of a source file:
//   QVX_DATASTORE_REPORT("Invalid DB switch function: %d.", answer);
#define QVX_DATASTORE_MODULE "QVXDataStore\\QVXDataStore"
#define QVX_DATASTORE_REPORT(...)                                                                            \
    ReportAssertFailure(0, QVX_DATASTORE_MODULE, __LINE__, QVXFormat(__VA_ARGS__))
