/*
 * Converts the hardware set-up record to and from a fixed 256-byte image. Four field tables
 * describe the sections, and BuildImage and ParseImage walk the same tables, so writing and
 * reading agree on order and width. WriteField and ReadField move one field between its bytes and
 * the record, with FieldId choosing the direct-connect ids in the flow section. Inversion is the
 * outermost layer: it comes last when building and first when parsing.
 */
#include "QVXDKTRNVRAMSetup.h"

#include "QVXAssert.h"
#include "QVXBytePacking.h"
#include "QVXHwSetupSettings.h"

#include <array>

namespace
{
enum class Kind
{
    Date,    // 5-byte packed date-time
    Integer, // big-endian two's complement
    Text,    // zero-padded
    Float,   // IEEE single, least significant byte first
    Scaled,  // value x 10^decimals, big-endian two's complement
    Lists,   // element j of five integer lists, 2 bytes each, j = 0..4
    // Takes up its width and carries no id: the bytes stay zero when building and are skipped when
    // parsing.
    Zero,
};

// One row of a section table. A field starts where the widths before it end, so changing a width
// moves what follows. The widths of a section must add up to its length less the 3 head bytes
// (identity: 5 + 2 + 2 + 16 + 4 = 29 = 32 - 3).
struct Field
{
    Kind kind;
    // Date and Float are packed without being given a width, so their rows must say 5 and 4.
    int width;
    // Used by Scaled alone: with 3 decimals, 0.25 is stored as 250.
    int decimals;
    // Written from the first id; read into both (a second id of -1: none).
    int id;
    int alsoReadInto = -1;
};

// Length (2 bytes, big-endian, the section length - 2) and check byte.
constexpr int SECTION_HEAD = 3;
constexpr int LIST_COUNT = 5;
constexpr int LIST_ELEMENTS = 5;
// The direct-connect flow set-up: its date, syringe and algorithm lie 200
// ids above the flow set-up's, its lists and constants 100.
constexpr int DIRECT_CONNECT_SHIFT = 200;
constexpr int DIRECT_CONNECT_TABLE_SHIFT = 100;
constexpr int FLOW_TABLE_FIRST_ID = 2100;

// Offsets in the comments count from the section start.
const std::vector<Field> IDENTITY = {
    {Kind::Date, 5, 0, HWS_HwSetupDate},  // 3
    {Kind::Integer, 2, 0, HWS_HwType},    // 8
    {Kind::Integer, 2, 0, HWS_HwTab},     // 10
    {Kind::Text, 16, 0, HWS_HwSerialNum}, // 12
    {Kind::Zero, 4, 0, -1},               // 28
};

const std::vector<Field> ENVIRONMENT = {
    {Kind::Date, 5, 0, HWS_EnvSetupDate},    // 3
    {Kind::Float, 4, 0, HWS_EnvTempOffsetV}, // 8
    {Kind::Float, 4, 0, HWS_EnvTempGain},    // 12
    {Kind::Float, 4, 0, HWS_EnvBaroOffsetV}, // 16
    {Kind::Float, 4, 0, HWS_EnvBaroGain},    // 20
    {Kind::Float, 4, 0, HWS_EnvRHumOffsetV}, // 24
    {Kind::Float, 4, 0, HWS_EnvRHumGain},    // 28
};

// Ids of the flow set-up; the direct-connect path shifts them.
const std::vector<Field> FLOW = {
    {Kind::Date, 5, 0, HWS_FlowSetupDate},                             // 3
    {Kind::Float, 4, 0, HWS_FlowInsLoSqrtGain},                        // 8
    {Kind::Float, 4, 0, HWS_FlowExpLoSqrtGain},                        // 12
    {Kind::Float, 4, 0, HWS_FlowInsHiSqrtOffset},                      // 16
    {Kind::Float, 4, 0, HWS_FlowExpHiSqrtOffset},                      // 20
    {Kind::Float, 4, 0, HWS_FlowInsHiSqrtGain},                        // 24
    {Kind::Float, 4, 0, HWS_FlowExpHiSqrtGain},                        // 28
    {Kind::Scaled, 2, 3, HWS_FlowInsPhaseDiff},                        // 32
    {Kind::Scaled, 2, 3, HWS_FlowExpPhaseDiff},                        // 34
    {Kind::Scaled, 1, 1, HWS_FSTSyringeVol},                           // 36
    {Kind::Integer, 1, 0, HWS_FSTAlgorithm},                           // 37
    {Kind::Lists, 2 * LIST_COUNT* LIST_ELEMENTS, 0, HWS_FSTTargFlows}, // 38..87
    {Kind::Zero, 8, 0, -1},                                            // 88
};

// The image holds one set-up date, barometric pressure and high sample pressure, written from the
// CO2 ids; parsing puts them into the O2 ids as well.
const std::vector<Field> GAS = {
    {Kind::Date, 5, 0, HWS_CO2SetupDate, HWS_O2SetupDate},           // 3
    {Kind::Scaled, 3, 3, HWS_CO2SetupBarommHg, HWS_O2SetupBarommHg}, // 8
    {Kind::Scaled, 3, 3, HWS_CO2HiSampPr, HWS_O2HiSampPr},           // 11
    {Kind::Text, 15, 0, HWS_CO2SerialNum},                           // 14
    {Kind::Text, 15, 0, HWS_O2SerialNum},                            // 29
    {Kind::Float, 4, 0, HWS_CO2HiGain},                              // 44
    {Kind::Float, 4, 0, HWS_CO2HiRefDimV},                           // 48
    {Kind::Float, 4, 0, HWS_CO2HiCalV},                              // 52
    {Kind::Scaled, 2, 3, HWS_CO2HiRespTime},                         // 56
    {Kind::Scaled, 2, 3, HWS_CO2HiPhaseDelay},                       // 58
    {Kind::Float, 4, 0, HWS_O2HiGain},                               // 60
    {Kind::Float, 4, 0, HWS_O2HiOffset},                             // 64
    {Kind::Scaled, 2, 3, HWS_O2HiRespTime},                          // 68
    {Kind::Scaled, 2, 3, HWS_O2HiPhaseDelay},                        // 70
    {Kind::Zero, 8, 0, -1},                                          // 72
};

// Section lengths, head included.
constexpr std::array<int, 4> SECTION_LENGTHS = {32, 32, 96, 80};

bool IsDirectConnect(int hwType)
{
    return hwType == 32 || hwType == 65;
}

// With the direct-connect shift an id of 2100 becomes 2200, while one below 2100 goes up by 200.
// Zero rows must be caught first, or the shift would turn their -1 into 199.
int FieldId(const Field& field, int shift)
{
    if (field.id < 0)
        return -1;
    if (shift != 0 && field.id >= FLOW_TABLE_FIRST_ID)
        return field.id + DIRECT_CONNECT_TABLE_SHIFT;
    return field.id + shift;
}

void WriteField(const Field& field, int shift, const QVXHwSetupSettings& setup, uint8_t* bytes)
{
    const int id = FieldId(field, shift);
    switch (field.kind)
    {
    case Kind::Date:
        PackDateTime5(setup.GetDateTime(id), bytes);
        break;
    case Kind::Integer:
        PackInt(setup.GetInt(id), bytes, field.width, true);
        break;
    case Kind::Text:
        PackString(field.width, setup.GetString(id), bytes);
        break;
    case Kind::Float:
        PackFloat(setup.GetDouble(id), bytes, false, false);
        break;
    case Kind::Scaled:
        PackScaledInt(setup.GetDouble(id), bytes, field.width, true, field.decimals);
        break;
    case Kind::Lists:
        // The table is stored by element, not by list: element 1 of list 2 goes to byte 2 * (1 * 5
        // + 2) = 14 of the field.
        for (int list = 0; list < LIST_COUNT; ++list)
        {
            std::vector<int32_t> values;
            setup.GetIntArray(id + list, values);
            for (int element = 0; element < LIST_ELEMENTS; ++element)
            {
                // A list shorter than five elements is filled up with 0, and elements past the
                // fifth are not stored.
                const int value = element < int(values.size()) ? values[size_t(element)] : 0;
                PackInt(value, bytes + 2 * (element * LIST_COUNT + list), 2, true);
            }
        }
        break;
    case Kind::Zero:
        break;
    }
}

void ReadField(const Field& field, int shift, const uint8_t* bytes, QVXHwSetupSettings& setup)
{
    // Skipping negative ids covers both Zero rows and a missing second id. The second id is used
    // as it stands, without the shift.
    for (int id : {FieldId(field, shift), field.alsoReadInto})
    {
        if (id < 0)
            continue;
        switch (field.kind)
        {
        case Kind::Date:
            setup.SetDateTime(id, UnpackDateTime5(bytes));
            break;
        case Kind::Integer:
            setup.SetInt(id, UnpackInt(bytes, field.width, true));
            break;
        case Kind::Text:
        {
            std::string text;
            UnpackString(field.width, bytes, text);
            setup.SetString(id, text);
            break;
        }
        case Kind::Float:
            setup.SetDouble(id, UnpackFloat(bytes, false, false));
            break;
        case Kind::Scaled:
            setup.SetDouble(id, UnpackScaledInt(bytes, field.width, true, field.decimals));
            break;
        case Kind::Lists:
            for (int list = 0; list < LIST_COUNT; ++list)
            {
                std::vector<int32_t> values;
                for (int element = 0; element < LIST_ELEMENTS; ++element)
                    values.push_back(UnpackInt(bytes + 2 * (element * LIST_COUNT + list), 2, true));
                setup.SetIntArray(id + list, values);
            }
            break;
        case Kind::Zero:
            break;
        }
    }
}

// The order must match SECTION_LENGTHS, and the flow table must stay at index 2, which BuildImage
// and ParseImage test for when choosing the shift.
const std::vector<Field>& SectionFields(int section)
{
    static const std::array<const std::vector<Field>*, 4> sections = {&IDENTITY, &ENVIRONMENT, &FLOW, &GAS};
    return *sections[size_t(section)];
}
} // namespace

// Mixes in the byte's offset in the section, so order counts too: payload 1, 2 gives (3 XOR 1) +
// (4 XOR 2) = 8, while 2, 1 gives 1 + 5 = 6. The head is not covered; ParseImage compares the
// stored length on its own.
uint8_t QVXDKTRNVRAMSetup::SectionCheckByte(const uint8_t* payload, int length)
{
    unsigned sum = 0;
    for (int index = 0; index < length; ++index)
        sum += unsigned(index + SECTION_HEAD) ^ payload[index];
    return uint8_t(sum & 255u);
}

// Leaves the image empty for another version or without a record.
void QVXDKTRNVRAMSetup::BuildImage(int version, std::vector<uint8_t>& image, QVXHwSetupSettings* setup)
{
    image.clear();
    if (version != VERSION || setup == nullptr)
        return;
    for (int section = 0; section < int(SECTION_LENGTHS.size()); ++section)
    {
        const int length = SECTION_LENGTHS[size_t(section)];
        std::vector<uint8_t> bytes(size_t(length), 0);
        // The stored length leaves out its own two bytes: 96 is stored as 94.
        bytes[0] = uint8_t((length - 2) >> 8);
        bytes[1] = uint8_t((length - 2) & 255);
        // The type comes from this object, not from the HWS_HwType value in the record. The two
        // must agree for the flow values to come back under the same ids, since ParseImage goes by
        // the stored one.
        const int shift = section == 2 && IsDirectConnect(m_hwType) ? DIRECT_CONNECT_SHIFT : 0;
        int offset = SECTION_HEAD;
        for (const Field& field : SectionFields(section))
        {
            WriteField(field, shift, *setup, bytes.data() + offset);
            offset += field.width;
        }
        // Has to follow the field loop, since it sums the finished payload.
        bytes[2] = SectionCheckByte(bytes.data() + SECTION_HEAD, length - SECTION_HEAD);
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    // The sections come to 32 + 32 + 96 + 80 = 240 bytes, so 16 zero bytes are added; inverting
    // afterwards stores them as 255.
    PadBytes(image, IMAGE_SIZE, 0);
    InvertBytes(image);
}

// Another version counts as success and changes nothing, even without a record; with version 100 a
// missing record fails.
bool QVXDKTRNVRAMSetup::ParseImage(int version, const std::vector<uint8_t>& image, QVXHwSetupSettings* setup)
{
    if (version != VERSION)
        return true;
    if (setup == nullptr)
        return false;
    std::vector<uint8_t> bytes = image;
    InvertBytes(bytes);
    // Every section is read into a copy first, so a damaged image leaves
    // the record as it was.
    QVXHwSetupSettings read = *setup;
    // Kept local like the record copy, so a refused image does not change m_hwType either.
    int hwType = m_hwType;
    size_t position = 0;
    for (int section = 0; section < int(SECTION_LENGTHS.size()); ++section)
    {
        const int length = SECTION_LENGTHS[size_t(section)];
        // Checked before the head is read. The bytes after the four sections are not looked at, so
        // 240 bytes are enough.
        if (bytes.size() < position + size_t(length))
        {
            QVX_REPORT("DKTR NVRAM blob size is %d too small!", int(bytes.size()));
            return false;
        }
        const uint8_t* start = bytes.data() + position;
        // A stored 30 gives 32. The length must match the table exactly, because the fields are
        // found by fixed widths.
        const int storedLength = (start[0] << 8 | start[1]) + 2;
        if (storedLength != length)
        {
            QVX_REPORT("DKTR NVRAM section %d has length %d instead of %d!", section + 1, storedLength,
                       length);
            return false;
        }
        if (start[2] != SectionCheckByte(start + SECTION_HEAD, length - SECTION_HEAD))
        {
            QVX_REPORT("DKTR NVRAM checksum error in section %d!", section + 1);
            return false;
        }
        const int shift = section == 2 && IsDirectConnect(hwType) ? DIRECT_CONNECT_SHIFT : 0;
        int offset = SECTION_HEAD;
        for (const Field& field : SectionFields(section))
        {
            ReadField(field, shift, start + offset, read);
            offset += field.width;
        }
        // The flow entries follow the hardware type the identity section holds.
        if (section == 0)
            hwType = read.GetInt(HWS_HwType);
        position += size_t(length);
    }
    m_hwType = hwType;
    *setup = read;
    return true;
}
