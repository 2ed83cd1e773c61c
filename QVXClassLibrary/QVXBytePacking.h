#pragma once

#include "QVXOleDateTime.h"

#include <cstdint>
#include <string>
#include <vector>

// Numbers, texts and date-times in fixed-width byte fields of instrument
// memory images and record files. The caller owns each field and passes its
// width; nothing here touches a byte outside the width it is given, and a
// null field reads as the neutral value and is never written.
//
// bigEndian: true puts the most significant byte first.
// reverse (floats): true when the field is big-endian.

// Integers of 1..4 bytes, sign-extended from the field's top bit. Any other
// width reads as 0 and writes nothing.
int UnpackInt(const uint8_t* bytes, int n, bool bigEndian);
double UnpackScaledInt(const uint8_t* bytes, int n, bool bigEndian, int decimals);
void PackInt(int value, uint8_t* bytes, int n, bool bigEndian);
// Rounds half up; negative values move toward zero (-12.6 packs as -12).
void PackScaledInt(double value, uint8_t* bytes, int n, bool bigEndian, int decimals);

// IEEE 754 double (8 bytes) or single (4 bytes).
double UnpackFloat(const uint8_t* bytes, bool reverse, bool isDouble);
void PackFloat(double value, uint8_t* bytes, bool reverse, bool isDouble);

// Every non-zero byte of the n-byte field, in order; returns n.
int UnpackString(int n, const uint8_t* bytes, std::string& text);
// The text cut or zero-filled to n bytes, with no terminator when it fills
// the field; returns n.
int PackString(int n, const std::string& text, uint8_t* bytes);

// The 5-byte packed date-time: year 14 bits, month 4, day 5, hour 5,
// minute 6, second 6, most significant bit first. Year 0 is a null value.
QVXOleDateTime UnpackDateTime5(const uint8_t* bytes);
void PackDateTime5(const QVXOleDateTime& value, uint8_t* bytes);

// out = the n source bytes in reverse order.
void ReverseBytes(int n, const uint8_t* source, std::vector<uint8_t>& out);
