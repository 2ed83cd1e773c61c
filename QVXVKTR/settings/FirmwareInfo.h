#pragma once

#include "QVXVKTRSettings.h"

#include <string>

// The identity of an instrument's firmware or of one auxiliary board, as it
// travels in record/playback files.
class FirmwareInfo : public QVXVKTRSettings
{
public:
    FirmwareInfo();
    ~FirmwareInfo() override;

    // Empties the section and adds its six entries with their initial values.
    void Init(int deviceIndex);

    int GetDevIdx() const { return GetInt(0); }
    void SetDevIdx(int index) { SetInt(0, index); }
    int GetBoardID() const { return GetInt(1); }
    void SetBoardID(int boardId) { SetInt(1, boardId); }
    double GetFirmwareVersion() const { return GetDouble(2); }
    void SetFirmwareVersion(double version) { SetDouble(2, version); }
    int GetFirmwareBuild() const { return GetInt(3); }
    void SetFirmwareBuild(int build) { SetInt(3, build); }
    std::string GetFirmwareType() const { return GetString(4); }
    void SetFirmwareType(const std::string& type) { SetString(4, type); }
    std::string GetFirmwareRev() const { return GetString(5); }
    void SetFirmwareRev(const std::string& rev) { SetString(5, rev); }
};
