/*
 * Creates the device header's entries with their defaults, ready for the accessors from
 * construction on.
 */
#include "KRPDevHdrSettings.h"

KRPDevHdrSettings::KRPDevHdrSettings()
{
    SetSectionName("KRPHdrSettings");
    AddEntry(0, "Version", "1.0");
    AddEntry(1, "DevIdx");
    AddEntry(2, "HwType", "0");
    AddEntry(3, "ComPort", "1");
    AddEntry(4, "DevOnTime");
    AddEntry(5, "NumAuxBoards", "0");
    AddEntry(6, "DevConnected");
}
