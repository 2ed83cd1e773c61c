/*
 * Creates the file header's version and device count with their defaults.
 */
#include "KRPFileHdrSettings.h"

KRPFileHdrSettings::KRPFileHdrSettings()
{
    SetSectionName("KRPHdrSettings");
    AddEntry(0, "Version", "1.0");
    AddEntry(1, "NumDevices", "0");
}
