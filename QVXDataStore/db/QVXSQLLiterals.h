#pragma once

#include "QVXTimestampValue.h"

#include "QVXGUID.h"
#include "QVXOleDateTime.h"

#include <cstdint>
#include <string>

// Values written as SQL literals, and new record keys.
//
// No statement of the data store carries a value through these: values are
// bound to placeholders, and an empty text or an unset key binds as NULL,
// just as its literal reads.

// "NULL" for an empty text; otherwise the text between single quotes with
// every ' doubled.
std::string SQLQuotedText(const std::string& text);
// "CONVERT(DATETIME, 'yyyy-mm-dd hh:mm:ss', 102)".
std::string SQLDateTimeText(const QVXOleDateTime& time);
std::string SQLDateTimeText(const TIMESTAMP_STRUCT& time);
// "1" for nonzero, else "0".
std::string SQLBoolText(int value);
// The low 8 bits, 0 to 255.
std::string SQLByteText(int value);
// The low 16 bits taken as a signed short.
std::string SQLShortText(int value);
std::string SQLLongText(int32_t value);

// NewGUIDText (QVXGUID.h) makes every new GUID key: 38 upper-case
// characters from 128 random bits, empty when no random bits could be had.
