/*
 * Packs the persisted properties of a model into a fixed-size image and unpacks them again, driven
 * by the property table. Save and Load walk the table in the same order, and the image holds no
 * names or type marks, so WriteValue and ReadValue must agree byte for byte on each type. Load
 * checks structure, checksum, padding, kind and version in that order, then collects the values
 * and stores them only once they have all been read.
 */
#include "QVXPropertyImage.h"

#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXGraphModel.h"
#include "QVXPropertyTable.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t longestKind = 64;
constexpr size_t checksumSize = 4;

// The common reflected CRC-32, with all bits set at the start and inverted at the end; the ASCII
// text "123456789" gives 0xCBF43926. A change here makes existing images load as damaged.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            // Each entry is the byte n after eight shift steps. For n = 128 seven plain shifts
            // leave 1, and the eighth gives 0xEDB88320.
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool WriteValue(QVXByteWriter& writer, QVXPropertyType type, const QVariant& value)
{
    switch (type)
    {
    case QVXPropertyType::Bool:
        return writer.WriteByte(value.toBool() ? 1 : 0);
    case QVXPropertyType::Short:
        return writer.WriteInt16(static_cast<int16_t>(value.toInt()));
    case QVXPropertyType::Long:
        return writer.WriteInt32(static_cast<int32_t>(value.toLongLong()));
    case QVXPropertyType::Float:
        // The bit pattern is stored, not a converted number, so the float comes back exactly.
        return writer.WriteUInt32(std::bit_cast<uint32_t>(value.toFloat()));
    case QVXPropertyType::Double:
        return writer.WriteDouble(value.toDouble());
    case QVXPropertyType::Colour:
        return writer.WriteUInt32(static_cast<uint32_t>(value.toULongLong()));
    case QVXPropertyType::String:
    {
        QByteArray text = value.toString().toUtf8();
        if (text.size() > 0xFFFF)
            return false;
        // The length goes through uint16_t so that its 16 bits are kept as they are; ReadValue
        // undoes this with the reverse cast.
        return writer.WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(text.size()))) &&
               writer.WriteBytes(reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()));
    }
    }
    return false;
}

// The value in the type the model's member holds, so QVariant::value gives it back unchanged.
bool ReadValue(QVXByteReader& reader, QVXPropertyType type, QVariant& value)
{
    switch (type)
    {
    case QVXPropertyType::Bool:
    {
        uint8_t byte = 0;
        // Only 0 and 1 are ever written, so another byte means the reader is out of step with the
        // data.
        if (!reader.ReadByte(byte) || byte > 1)
            return false;
        value = QVariant::fromValue(byte != 0);
        return true;
    }
    case QVXPropertyType::Short:
    {
        int16_t number = 0;
        if (!reader.ReadInt16(number))
            return false;
        value = QVariant::fromValue(static_cast<short>(number));
        return true;
    }
    case QVXPropertyType::Long:
    {
        int32_t number = 0;
        if (!reader.ReadInt32(number))
            return false;
        value = QVariant::fromValue(number);
        return true;
    }
    case QVXPropertyType::Float:
    {
        uint32_t bits = 0;
        if (!reader.ReadUInt32(bits))
            return false;
        value = QVariant::fromValue(std::bit_cast<float>(bits));
        return true;
    }
    case QVXPropertyType::Double:
    {
        double number = 0;
        if (!reader.ReadDouble(number))
            return false;
        value = QVariant::fromValue(number);
        return true;
    }
    case QVXPropertyType::Colour:
    {
        uint32_t colour = 0;
        if (!reader.ReadUInt32(colour))
            return false;
        value = QVariant::fromValue(colour);
        return true;
    }
    case QVXPropertyType::String:
    {
        int16_t length = 0;
        if (!reader.ReadInt16(length))
            return false;
        size_t count = static_cast<uint16_t>(length);
        // Checked before the buffer is allocated, so a wrong length cannot ask for more bytes than
        // the image still has.
        if (count > reader.Remaining())
            return false;
        std::vector<uint8_t> bytes(count);
        if (!reader.ReadBytes(bytes.data(), count))
            return false;
        value = QVariant::fromValue(
            QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(count)));
        return true;
    }
    }
    return false;
}
} // namespace

namespace QVXPropertyImage
{
Result Save(const QVXPropertyTable& table, const QVXGraphModel& model, QByteArray& image)
{
    // Starting from zeros supplies the padding after the checksum, which Load insists on.
    image = QByteArray(Size, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(image.data());
    QByteArray kind = table.ControlKind().toLatin1();

    // The properties first, to know their length.
    std::vector<uint8_t> properties(Size);
    // Results of the single writes are not looked at; the writer's Failed state is tested once,
    // after everything is written. A persisted property needs both read and store, since Save
    // skips one without read and Load one without store, which would shift the values after it.
    QVXByteWriter propertyWriter(properties.data(), properties.size());
    for (const QVXPropertyInfo& info : table.Properties())
        if (info.persisted && info.read)
            WriteValue(propertyWriter, info.type, info.read(model));

    // Keeps four bytes back for the checksum. The header takes 7 bytes plus the kind, so a kind of
    // 3 letters leaves 486 bytes for properties.
    QVXByteWriter writer(bytes, Size - checksumSize);
    writer.WriteUInt32(table.Version());
    writer.WriteByte(static_cast<uint8_t>(kind.size()));
    writer.WriteBytes(reinterpret_cast<const uint8_t*>(kind.constData()), size_t(kind.size()));
    writer.WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(propertyWriter.Position())));
    writer.WriteBytes(properties.data(), propertyWriter.Position());
    if (propertyWriter.Failed() || writer.Failed() || kind.isEmpty() || size_t(kind.size()) > longestKind)
    {
        // A zeroed image has a kind length of 0, which Load refuses as damaged.
        image.fill('\0');
        return Result::TooLong;
    }
    size_t end = writer.Position();
    // Covers the header and the properties but not the padding, which Load checks byte by byte
    // instead.
    uint32_t checksum = Crc32(bytes, end);
    QVXByteWriter checksumWriter(bytes + end, checksumSize);
    checksumWriter.WriteUInt32(checksum);
    return Result::Done;
}

Result Load(const QVXPropertyTable& table, QVXGraphModel& model, const QByteArray& image)
{
    if (image.size() != Size)
        return Result::WrongSize;
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.constData());
    QVXByteReader reader(bytes, Size);

    uint32_t version = 0;
    uint8_t kindLength = 0;
    reader.ReadUInt32(version);
    reader.ReadByte(kindLength);
    if (reader.Failed() || kindLength == 0 || kindLength > longestKind)
        return Result::Damaged;
    std::vector<uint8_t> kind(kindLength);
    int16_t storedLength = 0;
    reader.ReadBytes(kind.data(), kind.size());
    reader.ReadInt16(storedLength);
    // The cast to uint16_t keeps the sum below from wrapping: a stored 0xFFFF reads as -1, and
    // widened directly to size_t it would give 3 after adding 4 and pass the check.
    size_t propertiesLength = static_cast<uint16_t>(storedLength);
    if (reader.Failed() || propertiesLength + checksumSize > reader.Remaining())
        return Result::Damaged;
    size_t propertiesStart = reader.Position();
    // With a kind of 3 letters and 10 bytes of properties, these start at 10, the checksum is at
    // 20 and the padding begins at 24.
    size_t end = propertiesStart + propertiesLength;

    uint32_t storedChecksum = 0;
    QVXByteReader checksumReader(bytes + end, checksumSize);
    checksumReader.ReadUInt32(storedChecksum);
    // Comes before the kind and version tests, so that a corrupted header is reported as damage
    // and not as a foreign or newer image.
    if (storedChecksum != Crc32(bytes, end))
        return Result::Damaged;
    for (size_t i = end + checksumSize; i < size_t(Size); ++i)
        if (bytes[i] != 0)
            return Result::Damaged;

    QByteArray expectedKind = table.ControlKind().toLatin1();
    if (QByteArray(reinterpret_cast<const char*>(kind.data()), qsizetype(kind.size())) != expectedKind)
        return Result::ForeignKind;
    if (version > table.Version())
        return Result::NewerVersion;

    // Read everything before storing anything.
    QVXByteReader propertyReader(bytes + propertiesStart, propertiesLength);
    // The pointers refer to entries of the table, which must not grow while they are in use.
    std::vector<std::pair<const QVXPropertyInfo*, QVariant>> values;
    for (const QVXPropertyInfo& info : table.Properties())
    {
        if (!info.persisted || !info.store)
            continue;
        QVariant value;
        // A property newer than the image takes no bytes from it. An image of version 1.2
        // therefore still lines up when a property since 1.3 stands in the middle of the table.
        if (version < info.sinceVersion)
            value = info.olderValue.isValid() ? info.olderValue : info.defaultValue;
        else if (!ReadValue(propertyReader, info.type, value))
            return Result::Damaged;
        values.emplace_back(&info, value);
    }
    // Bytes left over mean that the table and the image disagree about the properties, even though
    // the checksum matched.
    if (propertyReader.Remaining() != 0)
        return Result::Damaged;
    for (const auto& [info, value] : values)
        info->store(model, value);
    return Result::Done;
}

const char* ResultText(Result result)
{
    switch (result)
    {
    case Result::Done:
        return "done";
    case Result::WrongSize:
        // The number is written out here and has to follow Size.
        return "the image is not 500 bytes long";
    case Result::ForeignKind:
        return "the image belongs to another kind of control";
    case Result::NewerVersion:
        return "the image was written by a newer version";
    case Result::Damaged:
        return "the image is damaged";
    case Result::TooLong:
        return "the properties do not fit into the image";
    }
    return "";
}
} // namespace QVXPropertyImage
