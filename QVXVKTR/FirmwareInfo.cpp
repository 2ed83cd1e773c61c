/*
 * Lays out the six numbered entries of a firmware record, by which QVXIOMan fills and reads it.
 */
#include "FirmwareInfo.h"

FirmwareInfo::FirmwareInfo()
{
    SetDefaults();
}

void FirmwareInfo::SetDefaults()
{
    RemoveAllEntries();
    SetSectionName("FirmwareInfo");
    AddEntry(0, "DevIdx");
    AddEntry(1, "FirmwareRev");
    AddEntry(2, "BoardID");
    AddEntry(3, "FirmwareBuild");
    AddEntry(4, "FirmwareVersion");
    AddEntry(5, "FirmwareType");
}
