/*
 * Reads and writes a device's header values by fixed entry ids; the values live in the base
 * class's entries.
 */
#pragma once

#include "QVXVKTRSettings.h"

// The header section of one device in a record/playback file.
class KRPDevHdrSettings : public QVXVKTRSettings
{
public:
    // Adds the entries under the ids 0 to 6 that the accessors below use, so a changed id has to
    // change in both places.
    KRPDevHdrSettings();
    // Starts as the constructor's "1.0"; this class offers no setter for it.
    double GetVersion() const { return GetDouble(0); }
    int GetDevIdx() const { return GetInt(1); }
    void SetDevIdx(int index) { SetInt(1, index); }
    int GetHwType() const { return GetInt(2); }
    void SetHwType(int type) { SetInt(2, type); }
    int GetComPort() const { return GetInt(3); }
    void SetComPort(int port) { SetInt(3, port); }
    QVXOleDateTime GetDevOnTime() const { return GetDateTime(4); }
    void SetDevOnTime(const QVXOleDateTime& time) { SetDateTime(4, time); }
    int GetNumAuxBoards() const { return GetInt(5); }
    void SetNumAuxBoards(int count) { SetInt(5, count); }
    bool GetDevConnected() const { return GetBool(6); }
    void SetDevConnected(bool connected) { SetBool(6, connected); }
};
