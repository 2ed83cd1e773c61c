#pragma once

#include "QVXPascalInteger.h"
#include "QVXPascalReal.h"

#include <array>
#include <cstdint>

class QVXByteReader;
class QVXByteWriter;

// The 230-byte header record of a gas-exchange test, laid out without gaps.
// Its readers fix what each field means, so the fields are named by their
// byte offset in the record. The runs of 21, 21 and 29 bytes have the size
// of short strings (a length byte and 20, 20 or 28 characters).
class QVXPascalGXRecord
{
public:
    static constexpr int SIZE = 230;

    QVXPascalGXRecord() = default;

    // Every field 0, except byte 56, which is 1.
    void Clear();

    // Reads the record's 230 bytes field by field. With fewer bytes left the
    // record is cleared and the answer is false.
    bool Read(QVXByteReader& reader);
    // Writes the record's 230 bytes; false, writing nothing, when the writer
    // has less room.
    bool Write(QVXByteWriter& writer) const;

    // Field by field in record order; the initial values are the cleared ones.
    QVXPascalInteger IntegerAt0{};
    QVXPascalInteger IntegerAt2{};
    std::array<QVXPascalInteger, 25> IntegersAt4{};
    int16_t Int16At54{};
    uint8_t ByteAt56{1};
    QVXPascalReal RealAt57{};
    uint8_t ByteAt63{};
    QVXPascalReal RealAt64{};
    std::array<uint8_t, 3> BytesAt70{};
    QVXPascalReal RealAt73{};
    uint8_t ByteAt79{};
    QVXPascalReal RealAt80{};
    uint8_t ByteAt86{};
    QVXPascalReal RealAt87{};
    uint8_t ByteAt93{};
    std::array<QVXPascalReal, 5> RealsAt94{};
    std::array<QVXPascalInteger, 2> IntegersAt124{};
    std::array<QVXPascalInteger, 6> IntegersAt128{};
    std::array<uint8_t, 21> BytesAt140{};
    std::array<uint8_t, 21> BytesAt161{};
    QVXPascalInteger IntegerAt182{};
    std::array<uint8_t, 3> BytesAt184{};
    QVXPascalReal RealAt187{};
    QVXPascalReal RealAt193{};
    uint8_t ByteAt199{};
    uint8_t ByteAt200{};
    std::array<uint8_t, 29> BytesAt201{};
};
