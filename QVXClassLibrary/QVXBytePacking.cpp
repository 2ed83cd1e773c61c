/*
 * Converts integers, floating-point numbers, text and date-times to and from byte fields of fixed
 * width. The integer and float routines build or split an unsigned word by significance, and one
 * index helper maps significance to a place in the field, so a single loop serves both byte
 * orders. The scaled integer routines add a power of ten on top of the plain ones. The date-time
 * routines work on a 40-bit word whose layout both directions take from the same shift and mask
 * constants, so a change to one constant changes reading and writing together.
 */
#include "QVXBytePacking.h"

#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace
{
constexpr int LARGEST_INT_FIELD = 4;
constexpr int DOUBLE_FIELD = 8;
constexpr int SINGLE_FIELD = 4;
constexpr int DATE_TIME5_FIELD = 5;

// Bit positions of the packed date-time inside its 40-bit word.
constexpr int YEAR_SHIFT = 26;
constexpr int MONTH_SHIFT = 22;
constexpr int DAY_SHIFT = 17;
constexpr int HOUR_SHIFT = 12;
constexpr int MINUTE_SHIFT = 6;
constexpr int SECOND_SHIFT = 0;
constexpr uint64_t YEAR_BITS = 0x3FFF;
constexpr uint64_t MONTH_BITS = 0xF;
constexpr uint64_t DAY_BITS = 0x1F;
constexpr uint64_t HOUR_BITS = 0x1F;
constexpr uint64_t MINUTE_BITS = 0x3F;
constexpr uint64_t SECOND_BITS = 0x3F;

bool IsIntField(const void* bytes, int n)
{
    return bytes != nullptr && n >= 1 && n <= LARGEST_INT_FIELD;
}

// Index in the field of the byte that holds bits 8*significance and up.
int BytePosition(int significance, int n, bool mostSignificantFirst)
{
    // In a 4-byte field the lowest byte (significance 0) sits at index 3 when the most significant
    // byte comes first, otherwise at index 0.
    return mostSignificantFirst ? n - 1 - significance : significance;
}

} // namespace

int UnpackInt(const uint8_t* bytes, int n, bool bigEndian)
{
    if (!IsIntField(bytes, n))
        return 0;
    // Gathered in an unsigned word, because shifting bits into or past the sign position is only
    // harmless on unsigned types.
    uint32_t value = 0;
    for (int significance = n - 1; significance >= 0; --significance)
        value = (value << 8) | bytes[BytePosition(significance, n, bigEndian)];
    // Sign extension: the bytes FF FE read big-endian give 0xFFFE; bit 15 is set, so the upper 16
    // bits are filled with ones and the result is -2. A 4-byte field already fills the word, and
    // the test for fewer than 32 bits also keeps the mask from shifting by the full width, which
    // is undefined.
    int fieldBits = 8 * n;
    if (fieldBits < 32 && (value >> (fieldBits - 1)) & 1u)
        value |= ~((uint32_t(1) << fieldBits) - 1);
    return int(value);
}

// A stored 1234 with 2 decimals reads as 12.34.
double UnpackScaledInt(const uint8_t* bytes, int n, bool bigEndian, int decimals)
{
    return UnpackInt(bytes, n, bigEndian) / std::pow(10.0, decimals);
}

// Keeps the low 8*n bits without a range check: 300 (0x12C) in a 1-byte field is stored as 0x2C,
// that is 44. A caller that needs the exact number back must choose a wide enough field.
void PackInt(int value, uint8_t* bytes, int n, bool bigEndian)
{
    if (!IsIntField(bytes, n))
        return;
    uint32_t bits = uint32_t(value);
    for (int significance = 0; significance < n; ++significance)
        bytes[BytePosition(significance, n, bigEndian)] = uint8_t(bits >> (8 * significance));
}

void PackScaledInt(double value, uint8_t* bytes, int n, bool bigEndian, int decimals)
{
    // 1.26 with 1 decimal becomes 12.6, then 13.1 after the half is added, and is stored as 13.
    double scale = std::pow(10.0, decimals);
    PackInt(TruncateToInt(value * scale + 0.5), bytes, n, bigEndian);
}

double UnpackFloat(const uint8_t* bytes, bool reverse, bool isDouble)
{
    if (bytes == nullptr)
        return 0.0;
    int n = isDouble ? DOUBLE_FIELD : SINGLE_FIELD;
    // One 64-bit word serves both widths; a single fills only its low 32 bits, which are cut out
    // before the bit pattern is reinterpreted.
    uint64_t bits = 0;
    for (int significance = n - 1; significance >= 0; --significance)
        bits = (bits << 8) | bytes[BytePosition(significance, n, reverse)];
    if (isDouble)
        return std::bit_cast<double>(bits);
    return std::bit_cast<float>(uint32_t(bits));
}

void PackFloat(double value, uint8_t* bytes, bool reverse, bool isDouble)
{
    if (bytes == nullptr)
        return;
    int n = isDouble ? DOUBLE_FIELD : SINGLE_FIELD;
    // The single form narrows the number first, so 0.1 reads back as the nearest single and not as
    // the same double.
    uint64_t bits = isDouble ? std::bit_cast<uint64_t>(value) : std::bit_cast<uint32_t>(float(value));
    for (int significance = 0; significance < n; ++significance)
        bytes[BytePosition(significance, n, reverse)] = uint8_t(bits >> (8 * significance));
}

int UnpackString(int n, const uint8_t* bytes, std::string& text)
{
    text.clear();
    if (bytes == nullptr || n <= 0)
        return 0;
    // A zero byte is skipped and does not end the text: the bytes 'A', 0, 'B' give "AB".
    for (int index = 0; index < n; ++index)
        if (bytes[index] != 0)
            text += char(bytes[index]);
    return n;
}

int PackString(int n, const std::string& text, uint8_t* bytes)
{
    if (bytes == nullptr || n <= 0)
        return 0;
    // "AB" in a 4-byte field becomes 41 42 00 00, while "ABCDE" keeps only "ABCD". Filling the
    // rest with zeros removes what the field held before, which UnpackString would otherwise
    // append to the text.
    size_t copied = std::min(text.size(), size_t(n));
    std::copy_n(text.begin(), copied, bytes);
    std::fill(bytes + copied, bytes + n, uint8_t(0));
    return n;
}

// Bits 39..0 over bytes 0..4, most significant first:
//   39..26 year, 25..22 month, 21..17 day, 16..12 hour, 11..6 minute, 5..0 second
QVXOleDateTime UnpackDateTime5(const uint8_t* bytes)
{
    if (bytes == nullptr)
        return QVXOleDateTime();
    uint64_t word = 0;
    for (int index = 0; index < DATE_TIME5_FIELD; ++index)
        word = (word << 8) | bytes[index];
    // The year alone decides whether there is a value; the other fields are ignored when it is 0.
    int year = int((word >> YEAR_SHIFT) & YEAR_BITS);
    if (year == 0)
        return QVXOleDateTime();
    // The fields are handed on as read. Four month bits can hold 15 and six minute bits 63, and no
    // range is checked here.
    return QVXOleDateTime(year, int((word >> MONTH_SHIFT) & MONTH_BITS), int((word >> DAY_SHIFT) & DAY_BITS),
                          int((word >> HOUR_SHIFT) & HOUR_BITS), int((word >> MINUTE_SHIFT) & MINUTE_BITS),
                          int((word >> SECOND_SHIFT) & SECOND_BITS));
}

void PackDateTime5(const QVXOleDateTime& value, uint8_t* bytes)
{
    if (bytes == nullptr)
        return;
    // A value that is not valid has no fields to store: it packs as the
    // empty date-time, like a null one.
    uint64_t word = 0;
    if (value.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        // Each field is widened to 64 bits before its shift, since a year moved up by 26 bits does
        // not fit in 32. 2024-03-05 10:20:30 packs as 1F A0 CA A5 1E.
        word = (uint64_t(value.GetYear()) & YEAR_BITS) << YEAR_SHIFT |
               (uint64_t(value.GetMonth()) & MONTH_BITS) << MONTH_SHIFT |
               (uint64_t(value.GetDay()) & DAY_BITS) << DAY_SHIFT |
               (uint64_t(value.GetHour()) & HOUR_BITS) << HOUR_SHIFT |
               (uint64_t(value.GetMinute()) & MINUTE_BITS) << MINUTE_SHIFT |
               (uint64_t(value.GetSecond()) & SECOND_BITS) << SECOND_SHIFT;
    }
    // Filled from the last byte backward, because the low bits come off the word first and belong
    // at the end.
    for (int index = DATE_TIME5_FIELD - 1; index >= 0; --index)
    {
        bytes[index] = uint8_t(word);
        word >>= 8;
    }
}

void ReverseBytes(int n, const uint8_t* source, std::vector<uint8_t>& out)
{
    // The output is emptied before the source is read, so the source must not point into it. A
    // null source or a width below 1 leaves it empty.
    out.clear();
    if (source == nullptr || n <= 0)
        return;
    out.assign(source, source + n);
    std::reverse(out.begin(), out.end());
}
