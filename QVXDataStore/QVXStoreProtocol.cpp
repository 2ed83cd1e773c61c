/*
 * Reports a message through "%s", so percent signs in it stay literal.
 */
#include "QVXStoreProtocol.h"

#include "QVXDataStoreReport.h"

void QVXStoreProtocol::ReportMissingText(const char* message)
{
    QVX_DATASTORE_REPORT("%s", message);
}
