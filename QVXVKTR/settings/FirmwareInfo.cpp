/*
 * Builds the identity section, whose entry ids have to match those used by the accessors in the
 * class.
 */
#include "FirmwareInfo.h"

FirmwareInfo::FirmwareInfo()
{
    Init(0);
}

FirmwareInfo::~FirmwareInfo() = default;

void FirmwareInfo::Init(int deviceIndex)
{
    RemoveAllEntries();
    SetSectionName("FirmwareInfo");
    AddEntry(0, "DevIdx");
    AddEntry(1, "BoardID");
    AddEntry(2, "FirmwareVersion");
    AddEntry(3, "FirmwareBuild");
    AddEntry(4, "FirmwareType");
    AddEntry(5, "FirmwareRev");
    // The setters address entries by id, so they run after the entries are added.
    SetDevIdx(deviceIndex);
    SetBoardID(0);
    SetFirmwareVersion(0.0);
    SetFirmwareBuild(0);
}
