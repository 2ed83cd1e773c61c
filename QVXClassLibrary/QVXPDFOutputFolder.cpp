/*
 * Reads one folder from a machine setting and builds another from the data home; the two are
 * independent, so a missing setting, or one that is not a string, gives an empty text.
 */
#include "QVXPDFOutputFolder.h"

#include "QVXPaths.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

namespace
{
const char* const STRAVO_GENERAL_KEY = "SOFTWARE\\Velorant\\Stravo\\General";
const char* const PDF_OUTPUT_PATH_VALUE = "strPDFOutputPath";
} // namespace

std::string GetPDFOutputFolder()
{
    const QVXSettingsKey generalKey = QVXSettingsKey::Open(QVXMachineSettings(), STRAVO_GENERAL_KEY);
    QVXSettingsValue storedPath;
    if (!generalKey.QueryValue(PDF_OUTPUT_PATH_VALUE, storedPath) || storedPath.type != QVX_REG_SZ)
        return std::string();
    return storedPath.text;
}

std::string DefaultPDFOutputFolder()
{
    return QVXDataHome() + "PDF Report/";
}
