#include "QVXVKTRSettings.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXRegistry.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace
{
constexpr int32_t LARGEST_ENTRY_ID = 65535;
constexpr size_t LONGEST_VALUE = 65535;
constexpr uint8_t BLOB_VERSION = 0;
constexpr uint8_t SEVEN_BIT_MASK = 0x7F;
// The subkey where a section records the stored values that were only the
// program's default when written. A section without it was written by a
// version that wrote every value back at exit, chosen or not.
constexpr const char* PROGRAM_DEFAULTS_KEY = "ProgramDefaults";

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t\r\n\v\f");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Decimal digits up to the first other character, after an optional "-";
// values beyond the 32-bit range stop at its limits.
int32_t ParseSettingsInt(std::string_view text)
{
    text = WithoutLeadingBlanks(text);
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t magnitude = 0;
    for (char letter : text)
    {
        if (letter < '0' || letter > '9')
            break;
        magnitude = std::min(magnitude * 10 + (letter - '0'), limit);
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string FormatSettingsDouble(double value)
{
    if (value == DBL_MAX)
        return "DBL_MAX";
    if (value == -DBL_MAX)
        return "-DBL_MAX";
    std::string text = QVXFormat("%.14f", value);
    // Infinities and NaN have no point and keep their C texts.
    if (text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text += '0';
    return text;
}

double ParseSettingsDouble(std::string_view text)
{
    text = WithoutLeadingBlanks(text);
    if (text.empty())
        return 0.0;
    if (text == "DBL_MAX")
        return DBL_MAX;
    if (text == "-DBL_MAX")
        return -DBL_MAX;
    bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // Reads the longest number at the front; anything unreadable is 0.
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative ? -value : value;
}

// The same text, or two texts that read wholly as the same number ("0" and
// "0.0").
bool SameSettingsValue(const std::string& first, const std::string& second)
{
    if (first == second)
        return true;
    auto number = [](const std::string& text, double& value)
    {
        std::string_view digits = WithoutLeadingBlanks(text);
        const char* end = digits.data() + digits.size();
        auto [stop, error] = std::from_chars(digits.data(), end, value);
        return !digits.empty() && error == std::errc() && stop == end;
    };
    double firstNumber = 0.0;
    double secondNumber = 0.0;
    return number(first, firstNumber) && number(second, secondNumber) && firstNumber == secondNumber;
}

// Comma-separated items; empty items are passed over.
std::vector<std::string_view> SplitItems(std::string_view text)
{
    std::vector<std::string_view> items;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t comma = text.find(',', start);
        size_t end = comma == std::string_view::npos ? text.size() : comma;
        if (end > start)
            items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

template <typename Value, typename Format>
std::string JoinItems(const std::vector<Value>& values, Format format)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += ',';
        text += format(values[i]);
    }
    return text;
}

// "7/23/2013 4:53:54 PM": no leading zeros but for minutes and seconds,
// hours 1 to 12.
std::string FormatSettingsDateTime(const QVXOleDateTime& value)
{
    if (value.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    int hour = value.GetHour() % 12;
    return QVXFormat("%d/%d/%d %d:%.2d:%.2d %s", value.GetMonth(), value.GetDay(), value.GetYear(),
                     hour == 0 ? 12 : hour, value.GetMinute(), value.GetSecond(),
                     value.GetHour() >= 12 ? "PM" : "AM");
}

QVXOleDateTime InvalidDateTime()
{
    return QVXOleDateTime(0, 0, 0, 0, 0, 0);
}

// No field of a date-time goes beyond a four-digit year; larger numbers
// (saturated at the int range) would overflow the hour arithmetic.
constexpr int32_t LARGEST_DATE_TIME_FIELD = 9999;

QVXOleDateTime ParseSettingsDateTime(const std::string& text)
{
    const char separators[] = {'/', '/', ' ', ':', ':', ' '};
    int fields[6] = {};
    size_t position = 0;
    for (int i = 0; i < 6; ++i)
    {
        size_t end = std::min(text.find(separators[i], position), text.size());
        if (end == position)
            return InvalidDateTime();
        fields[i] = ParseSettingsInt(std::string_view(text).substr(position, end - position));
        if (fields[i] < 0 || fields[i] > LARGEST_DATE_TIME_FIELD)
            return InvalidDateTime();
        position = std::min(end + 1, text.size());
    }
    // The designator is what stands before the first "M". Without one the
    // hour is a 24-hour hour, so 12 stays noon.
    std::string designator = text.substr(position);
    designator = designator.substr(0, designator.find('M'));
    bool afternoon = !designator.empty() && designator.back() == 'P';
    bool morning = !designator.empty() && designator.back() == 'A';
    int hour = fields[3];
    if (afternoon || morning)
        hour = (afternoon ? 12 : 0) + (hour == 12 ? 0 : hour);
    return QVXOleDateTime(fields[2], fields[0], fields[1], hour, fields[4], fields[5]);
}

// The raw bytes as 7-bit groups in one bit stream, least significant bit
// first, cut into bytes; the last byte is padded with zero bits. n raw bytes
// give (7n + 7) / 8 packed bytes.
std::vector<uint8_t> PackSevenBit(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> packed;
    packed.reserve((7 * raw.size() + 7) / 8);
    uint32_t bits = 0;
    int bitCount = 0;
    for (uint8_t byte : raw)
    {
        bits |= uint32_t(byte & SEVEN_BIT_MASK) << bitCount;
        bitCount += 7;
        if (bitCount >= 8)
        {
            packed.push_back(uint8_t(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    }
    if (bitCount > 0)
        packed.push_back(uint8_t(bits & 0xFF));
    return packed;
}

// The reverse: n packed bytes give 8n / 7 values below 0x80; the last may
// be padding.
std::vector<uint8_t> UnpackSevenBit(const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> raw;
    raw.reserve(packed.size() * 8 / 7);
    uint32_t bits = 0;
    int bitCount = 0;
    for (uint8_t byte : packed)
    {
        bits |= uint32_t(byte) << bitCount;
        bitCount += 8;
        while (bitCount >= 7)
        {
            raw.push_back(uint8_t(bits & SEVEN_BIT_MASK));
            bits >>= 7;
            bitCount -= 7;
        }
    }
    return raw;
}

// Reads up to and past a 0 byte; false when the buffer ends first.
bool ReadZeroTerminated(QVXByteReader& reader, std::string& text)
{
    text.clear();
    uint8_t byte = 0;
    while (reader.Remaining() > 0 && reader.ReadByte(byte))
    {
        if (byte == 0)
            return true;
        text += char(byte);
    }
    return false;
}

// Lower- or upper-case hexadecimal digits only, as the writer's "%x".
bool ParseHexId(const std::string& text, int32_t& id)
{
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || error != std::errc() || stop != end || value > uint32_t(INT32_MAX))
        return false;
    id = int32_t(value);
    return true;
}
} // namespace

QVXVKTRSettings::~QVXVKTRSettings() = default;

void QVXVKTRSettings::SetSectionName(const std::string& name)
{
    m_sectionName = name;
}

bool QVXVKTRSettings::AddEntry(int32_t id, const std::string& name)
{
    return AddEntry(id, 0, name, std::string());
}

bool QVXVKTRSettings::AddEntry(int32_t id, const std::string& name, const std::string& defaultText)
{
    return AddEntry(id, 0, name, defaultText);
}

bool QVXVKTRSettings::AddEntry(int32_t id, int32_t segment, const std::string& name,
                               const std::string& defaultText)
{
    if (id < 0 || id > LARGEST_ENTRY_ID || name.empty() || FindEntryById(id) >= 0)
        return false;
    // Names are value names and text-dump keys: no blanks, and unique once
    // the blanks are gone.
    std::string keyName;
    for (char letter : name)
        if (letter != ' ')
            keyName += letter;
    if (FindEntryByName(keyName) >= 0)
        return false;
    if (segment < 0)
        QVX_REPORT("Negative segment values are not allowed!");
    if (keyName.empty())
        return false;

    Entry entry;
    entry.id = id;
    entry.segment = segment;
    entry.name = keyName;
    entry.value = defaultText;
    entry.defaultValue = defaultText;
    entry.programValue = defaultText;
    m_entries.push_back(std::move(entry));
    return true;
}

int QVXVKTRSettings::FindEntryById(int32_t id) const
{
    if (id < 0)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id)
            return int(i);
    return -1;
}

int QVXVKTRSettings::FindEntryByName(const std::string& name) const
{
    if (name.empty())
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return int(i);
    return -1;
}

int32_t QVXVKTRSettings::GetIdByName(const std::string& name) const
{
    int index = FindEntryByName(name);
    return index < 0 ? -1 : m_entries[index].id;
}

bool QVXVKTRSettings::SetEntryFlags(int32_t id, uint32_t mask, bool clear)
{
    int index = FindEntryById(id);
    if (index < 0)
        return false;
    Entry& entry = m_entries[index];
    bool wasSet = (entry.flags & mask) != 0;
    if (clear)
        entry.flags &= ~mask;
    else
        entry.flags |= mask;
    return wasSet;
}

void QVXVKTRSettings::SetSegmentFlags(int32_t segment, uint32_t mask, bool clear)
{
    for (const Entry& entry : m_entries)
        if (entry.segment == segment)
            SetEntryFlags(entry.id, mask, clear);
}

int32_t QVXVKTRSettings::SetEntrySegment(int32_t id, int32_t segment)
{
    int index = FindEntryById(id);
    if (index < 0)
        return -1;
    return std::exchange(m_entries[index].segment, segment);
}

void QVXVKTRSettings::RemoveAllEntries()
{
    m_entries.clear();
}

void QVXVKTRSettings::MarkAsDefault(int32_t id)
{
    int index = FindEntryById(id);
    if (index < 0)
        return;
    Entry& entry = m_entries[size_t(index)];
    entry.programValue = entry.value;
    entry.chosen = false;
}

void QVXVKTRSettings::AddEarlierDefault(int32_t id, const std::string& text)
{
    int index = FindEntryById(id);
    if (index < 0)
        return;
    std::vector<std::string>& earlier = m_entries[size_t(index)].earlierDefaults;
    if (std::find(earlier.begin(), earlier.end(), text) == earlier.end())
        earlier.push_back(text);
}

bool QVXVKTRSettings::IsChosen(int32_t id) const
{
    const Entry* entry = FindEntry(id);
    return entry != nullptr && IsChosen(*entry);
}

bool QVXVKTRSettings::IsChosen(const Entry& entry) const
{
    return entry.chosen || !SameSettingsValue(entry.value, entry.programValue);
}

const QVXVKTRSettings::Entry* QVXVKTRSettings::FindEntry(int32_t id) const
{
    int index = FindEntryById(id);
    return index < 0 ? nullptr : &m_entries[index];
}

std::string QVXVKTRSettings::GetDefault(int32_t id) const
{
    const Entry* entry = FindEntry(id);
    return entry ? entry->defaultValue : std::string();
}

std::string QVXVKTRSettings::GetString(int32_t id) const
{
    const Entry* entry = FindEntry(id);
    return entry ? entry->value : std::string();
}

void QVXVKTRSettings::SetString(int32_t id, const std::string& text)
{
    int index = FindEntryById(id);
    if (index < 0)
        return;
    // Values are C texts: they end at a zero character.
    std::string value;
    value.reserve(text.size());
    for (char letter : text.substr(0, text.find('\0')))
        if (letter != '\n')
            value += letter;
    if (value.size() > LONGEST_VALUE)
    {
        // Cut before a character, never inside one.
        size_t cut = LONGEST_VALUE;
        while (cut > 0 && (uint8_t(value[cut]) & 0xC0) == 0x80)
            --cut;
        value.resize(cut);
        QVX_REPORT("QVXVKTRSettings string value trimmed!");
    }
    m_entries[index].value = std::move(value);
}

bool QVXVKTRSettings::GetBool(int32_t id) const
{
    std::string value = GetString(id);
    std::string_view text = WithoutLeadingBlanks(value);
    return !text.empty() && text.front() != '0';
}

void QVXVKTRSettings::SetBool(int32_t id, bool value)
{
    SetString(id, value ? "1" : "0");
}

int32_t QVXVKTRSettings::GetInt(int32_t id) const
{
    return ParseSettingsInt(GetString(id));
}

void QVXVKTRSettings::SetInt(int32_t id, int32_t value)
{
    SetString(id, QVXFormat("%d", value));
}

double QVXVKTRSettings::GetDouble(int32_t id) const
{
    return ParseSettingsDouble(GetString(id));
}

void QVXVKTRSettings::SetDouble(int32_t id, double value)
{
    SetString(id, FormatSettingsDouble(value));
}

QVXOleDateTime QVXVKTRSettings::GetDateTime(int32_t id) const
{
    return ParseSettingsDateTime(GetString(id));
}

void QVXVKTRSettings::SetDateTime(int32_t id, const QVXOleDateTime& value)
{
    SetString(id, FormatSettingsDateTime(value));
}

void QVXVKTRSettings::GetDoubleArray(int32_t id, std::vector<double>& values) const
{
    values.clear();
    std::string text = GetString(id);
    for (std::string_view item : SplitItems(text))
        values.push_back(ParseSettingsDouble(item));
}

void QVXVKTRSettings::SetDoubleArray(int32_t id, const std::vector<double>& values)
{
    SetString(id, JoinItems(values, FormatSettingsDouble));
}

void QVXVKTRSettings::GetIntArray(int32_t id, std::vector<int32_t>& values) const
{
    std::vector<double> numbers;
    GetDoubleArray(id, numbers);
    values.clear();
    for (double number : numbers)
        values.push_back(TruncateToInt(number));
}

void QVXVKTRSettings::SetIntArray(int32_t id, const std::vector<int32_t>& values)
{
    SetString(id, JoinItems(values, [](int32_t value) { return QVXFormat("%d", value); }));
}

void QVXVKTRSettings::GetBoolArray(int32_t id, std::vector<bool>& values) const
{
    std::vector<int32_t> numbers;
    GetIntArray(id, numbers);
    values.clear();
    for (int32_t number : numbers)
        values.push_back(number != 0);
}

void QVXVKTRSettings::SetBoolArray(int32_t id, const std::vector<bool>& values)
{
    SetString(id, JoinItems(values, [](bool value) { return std::string(value ? "1" : "0"); }));
}

bool QVXVKTRSettings::IsTaken(const Entry& entry, uint32_t mediumFlag, int segment) const
{
    if (segment != ALL_SEGMENTS && entry.segment != segment)
        return false;
    if (m_writeChangedOnly && entry.value == entry.defaultValue)
        return false;
    return (entry.flags & mediumFlag) == 0;
}

bool QVXVKTRSettings::LoadRegistry(const QVXSettingsKey& parentKey)
{
    QVXSettingsKey key = m_sectionName.empty() ? parentKey : parentKey.CreateSubKey(m_sectionName);
    if (!key.IsValid())
        return false;
    const QVXSettingsKey records = key.OpenSubKey(PROGRAM_DEFAULTS_KEY);
    for (const std::string& name : key.Hive()->ValueNames(key.Path()))
    {
        int index = FindEntryByName(name);
        QVXSettingsValue value;
        if (index < 0 || !key.QueryValue(name, value) || value.type != QVX_REG_SZ)
            continue;
        Entry& entry = m_entries[size_t(index)];
        if (WasWrittenAsDefault(entry, value.text, records))
        {
            // Written back, never chosen: a changed default reaches it.
            entry.value = entry.programValue;
            entry.chosen = false;
            continue;
        }
        SetString(entry.id, value.text);
        entry.chosen = true;
    }
    key.Close();
    return true;
}

bool QVXVKTRSettings::WasWrittenAsDefault(const Entry& entry, const std::string& stored,
                                          const QVXSettingsKey& records) const
{
    if (records.IsValid())
    {
        QVXSettingsValue recorded;
        return records.QueryValue(entry.name, recorded) && recorded.type == QVX_REG_SZ &&
               SameSettingsValue(recorded.text, stored);
    }
    // Before defaults were recorded every value went out at exit, so only a
    // value no version gave by default can have been chosen.
    if (SameSettingsValue(stored, entry.programValue))
        return true;
    for (const std::string& earlier : entry.earlierDefaults)
        if (SameSettingsValue(stored, earlier))
            return true;
    return false;
}

bool QVXVKTRSettings::StoreRegistry(int segment, const QVXSettingsKey& parentKey)
{
    QVXSettingsKey key = m_sectionName.empty() ? parentKey : parentKey.CreateSubKey(m_sectionName);
    if (!key.IsValid())
        return false;
    // One write of the settings file for the whole section.
    QVXSettingsHive::Batch batch(*key.Hive());
    const QVXSettingsKey records = key.CreateSubKey(PROGRAM_DEFAULTS_KEY);
    if (!records.IsValid())
        return false;
    for (const Entry& entry : m_entries)
    {
        // A chosen value stays written even where it equals the default, so
        // that a later default does not replace it.
        const bool taken = IsTaken(entry, NOT_IN_REGISTRY, segment) ||
                           (entry.chosen && (entry.flags & NOT_IN_REGISTRY) == 0 &&
                            (segment == ALL_SEGMENTS || entry.segment == segment));
        if (!taken)
        {
            key.DeleteValue(entry.name);
            records.DeleteValue(entry.name);
            continue;
        }
        // Written plainly: the section keeps its own record of defaults.
        if (!key.SetValue(entry.name, QVXSettingsValue::String(entry.value)))
            return false;
        if (IsChosen(entry))
            records.DeleteValue(entry.name);
        else if (!records.SetValue(entry.name, QVXSettingsValue::String(entry.value)))
            return false;
    }
    return true;
}

bool QVXVKTRSettings::StoreRegistry(const QVXSettingsKey& parentKey)
{
    return StoreRegistry(ALL_SEGMENTS, parentKey);
}

// Raw form, before packing 7 bits per byte:
//   byte 0        version, 0
//   then per entry: id as "%x", 0, value text, 0
namespace
{
const uint8_t NOT_SEVEN_BIT_STAND_IN = '?';
} // namespace

bool QVXVKTRSettings::WriteBlob(int segment, std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> raw{BLOB_VERSION};
    for (const Entry& entry : m_entries)
    {
        if (!IsTaken(entry, NOT_IN_BLOB, segment))
            continue;
        for (const std::string& text : {QVXFormat("%x", unsigned(entry.id)), entry.value})
        {
            raw.insert(raw.end(), text.begin(), text.end());
            raw.push_back(0);
        }
    }
    bool reported = false;
    for (uint8_t& byte : raw)
    {
        if (byte <= SEVEN_BIT_MASK)
            continue;
        if (!reported)
            QVX_REPORT("Data is not 7-bit!");
        reported = true;
        // Only the low seven bits are kept; a byte whose low bits are all zero
        // would become a false end of text and misalign every later entry.
        if ((byte & SEVEN_BIT_MASK) == 0)
            byte = NOT_SEVEN_BIT_STAND_IN;
    }
    blob = PackSevenBit(raw);
    return true;
}

bool QVXVKTRSettings::WriteBlob(std::vector<uint8_t>& blob)
{
    return WriteBlob(ALL_SEGMENTS, blob);
}

bool QVXVKTRSettings::ReadBlob(const std::vector<uint8_t>& blob)
{
    std::vector<uint8_t> raw = UnpackSevenBit(blob);
    if (raw.empty())
        return true;
    QVXByteReader reader(raw.data(), raw.size());
    uint8_t version = 0;
    reader.ReadByte(version);
    if (version != BLOB_VERSION)
    {
        QVX_REPORT("Invalid QVXVKTRSettings blob version!");
        return false;
    }

    // The whole blob is checked before any value is taken, so a blob that is
    // cut short changes nothing. An id that cannot be read is passed over
    // (so is the zero of padding that packing may leave at the end); what
    // follows it is read as the next id.
    std::vector<std::pair<int32_t, std::string>> values;
    while (reader.Remaining() > 0)
    {
        std::string idText;
        const bool terminated = ReadZeroTerminated(reader, idText);
        int32_t id = 0;
        if (terminated && !ParseHexId(idText, id))
            continue;
        std::string value;
        if (!terminated || !ReadZeroTerminated(reader, value))
        {
            QVX_REPORT("Invalid QVXVKTRSettings blob!");
            return false;
        }
        values.emplace_back(id, std::move(value));
    }
    for (const auto& [id, value] : values)
        SetString(id, value);
    return true;
}

bool QVXVKTRSettings::WriteText(int segment, std::vector<std::string>& lines)
{
    lines.clear();
    for (const Entry& entry : m_entries)
        if (IsTaken(entry, NOT_IN_TEXT, segment))
            lines.push_back(QVXFormat("%s %s\n", entry.name.c_str(), entry.value.c_str()));
    return true;
}

bool QVXVKTRSettings::WriteText(std::vector<std::string>& lines)
{
    return WriteText(ALL_SEGMENTS, lines);
}

bool QVXVKTRSettings::ReadText(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
    {
        size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0)
            return false;
        int index = FindEntryByName(line.substr(0, blank));
        if (index >= 0)
            SetString(m_entries[index].id, line.substr(blank + 1));
    }
    return true;
}
