/*
 * Moves a fixed-layout record between its fields and a byte stream by way of a local 230-byte
 * image. Read fills the image from the caller's reader and then splits it into fields, while Write
 * builds the image from the fields and then hands it over in one piece. Both walk the fields in
 * the same order with the same widths, so a change to one needs the same change in the other and
 * in the record's size.
 */
#include "QVXPascalGXRecord.h"

#include "QVXByteReader.h"
#include "QVXByteWriter.h"

namespace
{
// The reader and writer stay failed after a short read or write, so the
// record checks them once at the end.
template <typename Number, size_t count>
void ReadAll(QVXByteReader& reader, std::array<Number, count>& numbers)
{
    for (Number& number : numbers)
        number.Read(reader);
}

// Overload resolution prefers this more specialised form for byte arrays, whose elements have no
// Read method of their own.
template <size_t count> void ReadAll(QVXByteReader& reader, std::array<uint8_t, count>& bytes)
{
    reader.ReadBytes(bytes.data(), bytes.size());
}

template <typename Number, size_t count>
void WriteAll(QVXByteWriter& writer, const std::array<Number, count>& numbers)
{
    for (const Number& number : numbers)
        number.Write(writer);
}

template <size_t count> void WriteAll(QVXByteWriter& writer, const std::array<uint8_t, count>& bytes)
{
    writer.WriteBytes(bytes.data(), bytes.size());
}
} // namespace

void QVXPascalGXRecord::Clear()
{
    *this = QVXPascalGXRecord();
}

// The whole image is taken from the reader first, so a short buffer is
// refused before any field changes and the reader keeps its place.
bool QVXPascalGXRecord::Read(QVXByteReader& reader)
{
    std::array<uint8_t, SIZE> image;
    if (!reader.ReadBytes(image.data(), image.size()))
    {
        // A failed read does not keep the old contents: the record goes back to its initial
        // values.
        Clear();
        return false;
    }

    QVXByteReader fields(image.data(), image.size());
    IntegerAt0.Read(fields);        //   0
    IntegerAt2.Read(fields);        //   2
    // The numbers on the right are offsets, each the one before plus the field's width: 25
    // integers of 2 bytes from 4 end at 54, and a 6-byte real at 57 ends at 63.
    ReadAll(fields, IntegersAt4);   //   4, 25 integers
    fields.ReadInt16(Int16At54);    //  54
    fields.ReadByte(ByteAt56);      //  56
    RealAt57.Read(fields);          //  57
    fields.ReadByte(ByteAt63);      //  63
    RealAt64.Read(fields);          //  64
    ReadAll(fields, BytesAt70);     //  70
    RealAt73.Read(fields);          //  73
    fields.ReadByte(ByteAt79);      //  79
    RealAt80.Read(fields);          //  80
    fields.ReadByte(ByteAt86);      //  86
    RealAt87.Read(fields);          //  87
    fields.ReadByte(ByteAt93);      //  93
    ReadAll(fields, RealsAt94);     //  94, 5 reals
    ReadAll(fields, IntegersAt124); // 124
    ReadAll(fields, IntegersAt128); // 128
    ReadAll(fields, BytesAt140);    // 140
    ReadAll(fields, BytesAt161);    // 161
    IntegerAt182.Read(fields);      // 182
    ReadAll(fields, BytesAt184);    // 184
    RealAt187.Read(fields);         // 187
    RealAt193.Read(fields);         // 193
    fields.ReadByte(ByteAt199);     // 199
    fields.ReadByte(ByteAt200);     // 200
    ReadAll(fields, BytesAt201);    // 201, up to 230
    // Checks the layout itself: the widths must add up to exactly 230, as they do when the last 29
    // bytes start at 201. The caller's reader has already moved past the record here.
    if (fields.Failed() || fields.Remaining() != 0)
    {
        Clear();
        return false;
    }
    return true;
}

bool QVXPascalGXRecord::Write(QVXByteWriter& writer) const
{
    // Building the record aside means the caller's writer gets a single request for all 230 bytes,
    // not a row of small ones that could stop half way.
    std::array<uint8_t, SIZE> image{};
    QVXByteWriter fields(image.data(), image.size());
    IntegerAt0.Write(fields);
    IntegerAt2.Write(fields);
    WriteAll(fields, IntegersAt4);
    fields.WriteInt16(Int16At54);
    fields.WriteByte(ByteAt56);
    RealAt57.Write(fields);
    fields.WriteByte(ByteAt63);
    RealAt64.Write(fields);
    WriteAll(fields, BytesAt70);
    RealAt73.Write(fields);
    fields.WriteByte(ByteAt79);
    RealAt80.Write(fields);
    fields.WriteByte(ByteAt86);
    RealAt87.Write(fields);
    fields.WriteByte(ByteAt93);
    WriteAll(fields, RealsAt94);
    WriteAll(fields, IntegersAt124);
    WriteAll(fields, IntegersAt128);
    WriteAll(fields, BytesAt140);
    WriteAll(fields, BytesAt161);
    IntegerAt182.Write(fields);
    WriteAll(fields, BytesAt184);
    RealAt187.Write(fields);
    RealAt193.Write(fields);
    fields.WriteByte(ByteAt199);
    fields.WriteByte(ByteAt200);
    WriteAll(fields, BytesAt201);
    if (fields.Failed() || fields.Remaining() != 0)
        return false;
    return writer.WriteBytes(image.data(), image.size());
}
