/*
 * Loads and stores the tester's settings in the settings hive, with the mode choosing the subkey
 * and the group of values. Load remembers the mode, opens the keys, reads the base class's values,
 * the common ones and then the mode's own, and closes the keys again. Store works from that
 * remembered mode, so Load belongs before it. The pen and breath channel lists are kept as short
 * versioned byte blocks; their parsers reject a block of the wrong length, and the loaders decide
 * when defaults take over. Some values are read but not written back by Store.
 */
#include "KTRTesterRegistry.h"

#include "QVXByteReader.h"
#include "QVXFormat.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"

namespace
{
constexpr uint8_t InputChanVersion1 = 1;
constexpr uint8_t InputChanVersion2 = 2;
constexpr size_t InputChanEntryBytesV1 = 6;
constexpr size_t InputChanEntryBytesV2 = 8;
constexpr uint8_t BxBVersion = 1;
constexpr size_t ListHeaderBytes = 2;

// Screen colours of the two pen lists; print colours are the same.
constexpr COLORREF DefaultPenColors[2][KTRTesterRegistry::PensPerAxis] = {
    {KTRRgb(240, 128, 128), KTRRgb(0, 255, 0), KTRRgb(255, 0, 255), KTRRgb(0, 255, 255)},
    {KTRRgb(255, 105, 180), KTRRgb(255, 165, 0), KTRRgb(128, 128, 0), KTRRgb(245, 222, 179)},
};

// The subkey of one transducer and the values used where that key holds none. The table below is
// indexed by transducer number, so its rows must stay in the order of the Transducer values.
struct PelkDefaults
{
    const char* key;
    int warmupMinutes;
    int testMinutes;
    int zeroFlowMinutes;
    double maxVoltNoise;
    double maxVolDrift;
    const char* logFolder;
};

// By transducer: 0.5 inch Dresser, Honeywell, 1 inch and 24 inch Dresser.
const PelkDefaults PelkRecords[KTRTesterRegistry::TransducerCount] = {
    {"Dresser", 10, 25, 0, 0.01, 0.06, "DresserPelkResults"},
    {"Honeywell", 5, 40, 10, 0.01, 0.15, "HoneywellPelkResults"},
    {"Dresser1", 10, 25, 0, 0.005, 0.06, "Dresser1PelkResults"},
    {"Dresser24", 10, 25, 0, 0.005, 0.06, "Dresser24PelkResults"},
};

// Modes 0 and 3 share one key and one set of values, so settings stored in one appear in the
// other.
bool IsGeneralMode(int mode)
{
    return mode == 0 || mode == 3;
}

// The bytes 0x01 0x2C give 300. The result is unsigned, so it lies between 0 and 65535.
uint16_t ReadBigEndian16(const uint8_t* bytes)
{
    return uint16_t((bytes[0] << 8) | bytes[1]);
}

COLORREF ColorFromRgbBytes(const uint8_t* bytes)
{
    return KTRRgb(bytes[0], bytes[1], bytes[2]);
}

// A COLORREF holds red in its lowest byte, so writing from the low end gives red, green, blue, the
// order ColorFromRgbBytes reads. Colour 255, 165, 0 becomes FF A5 00. The top byte is dropped.
void AppendRgbBytes(std::vector<uint8_t>& bytes, COLORREF color)
{
    bytes.push_back(uint8_t(color & 0xFF));
    bytes.push_back(uint8_t((color >> 8) & 0xFF));
    bytes.push_back(uint8_t((color >> 16) & 0xFF));
}

// Only the low 16 bits are kept: 65541 is written as 5, and -1 comes back from ReadBigEndian16 as
// 65535.
void AppendBigEndian16(std::vector<uint8_t>& bytes, int32_t value)
{
    bytes.push_back(uint8_t((value >> 8) & 0xFF));
    bytes.push_back(uint8_t(value & 0xFF));
}
} // namespace

// Fills the channel lists before any Load, so code that walks them finds entries with channel 0
// instead of an empty list.
KTRTesterRegistry::KTRTesterRegistry()
{
    SetDefInChanSettings(0);
    SetDefInChanSettings(1);
    SetDefBxBChanSettings();
    ClearPelkSettings(PelkSettings[DresserHalfInch]);
    ClearPelkSettings(PelkSettings[Honeywell]);
}

KTRTesterRegistry::~KTRTesterRegistry() = default;

COLORREF KTRTesterRegistry::DefaultPenColor(int list, int slot)
{
    // A list or slot outside the table answers 0, which is black, instead of reading past the
    // array.
    if (list < 0 || list > 1 || slot < 0 || slot >= PensPerAxis)
        return 0;
    return DefaultPenColors[list][slot];
}

// List 0 is the first axis, and another number means the second. The entries carry channel 0,
// which SetupColumns skips, so the defaults bring colours but no recorded channels.
void KTRTesterRegistry::SetDefInChanSettings(int list)
{
    std::vector<INPUT_CHAN_SETTINGS>& target = list == 0 ? InputChanSettings : Input2ChanSettings;
    target.clear();
    for (int slot = 0; slot < PensPerAxis; ++slot)
        target.push_back(
            {0, DefaultPenColor(list == 0 ? 0 : 1, slot), DefaultPenColor(list == 0 ? 0 : 1, slot)});
}

void KTRTesterRegistry::SetDefBxBChanSettings()
{
    BxBChanSettings.assign(BxBChannelCount, 0);
}

void KTRTesterRegistry::ClearPelkSettings(Pelk_SETTINGS& settings)
{
    settings.WarmupMinutes = 0;
    settings.TestMinutes = 0;
    settings.ZeroFlowMinutes = 0;
    settings.MaxVoltNoise = 0.0;
    settings.MaxVolDrift = 0.0;
    settings.LogFolder.clear();
}

// Hands out the live record, so a change through the reference changes the settings themselves. A
// number out of range gets the DresserHalfInch record.
KTRTesterRegistry::Pelk_SETTINGS& KTRTesterRegistry::PelkSettingsFor(int transducerType)
{
    if (transducerType < 0 || transducerType >= TransducerCount)
        transducerType = DresserHalfInch;
    return PelkSettings[size_t(transducerType)];
}

const KTRTesterRegistry::Pelk_SETTINGS& KTRTesterRegistry::PelkSettingsFor(int transducerType) const
{
    // Reuses the range check of the other overload; the cast is harmless because that overload
    // changes no member.
    return const_cast<KTRTesterRegistry*>(this)->PelkSettingsFor(transducerType);
}

// Version 2, one 8-byte entry each:
//   0  1  version
//   1  1  entry count n
//   2+8k  2  channel, big-endian
//   4+8k  3  screen colour, red green blue
//   7+8k  3  print colour, red green blue
// Version 1 has 6-byte entries: channel, then one big-endian COLORREF for
// both colours.
std::vector<uint8_t> KTRTesterRegistry::FormatInputChanSettings(const std::vector<INPUT_CHAN_SETTINGS>& list)
{
    // The count is stored in one byte, so entries past 255 are left out. Four entries make 2 + 4 x
    // 8 = 34 bytes.
    const size_t count = std::min<size_t>(list.size(), 255);
    std::vector<uint8_t> bytes{InputChanVersion2, uint8_t(count)};
    for (size_t index = 0; index < count; ++index)
    {
        AppendBigEndian16(bytes, list[index].channel);
        AppendRgbBytes(bytes, list[index].screenColor);
        AppendRgbBytes(bytes, list[index].printColor);
    }
    return bytes;
}

// Empties the list first and leaves it empty on failure, which LoadInputChanSettings uses as its
// sign to take the defaults. A valid block with count 0 answers true, also with an empty list.
bool KTRTesterRegistry::ParseInputChanSettings(const std::vector<uint8_t>& bytes,
                                               std::vector<INPUT_CHAN_SETTINGS>& list)
{
    list.clear();
    if (bytes.size() < ListHeaderBytes)
        return false;
    const uint8_t version = bytes[0];
    const size_t count = bytes[1];
    // An unknown version gets entry size 0, which the next test turns down.
    const size_t entryBytes = version == InputChanVersion2   ? InputChanEntryBytesV2
                              : version == InputChanVersion1 ? InputChanEntryBytesV1
                                                             : 0;
    // The length must match exactly: four entries need 34 bytes in version 2 and 26 in version 1.
    // Longer blocks are refused as well as shorter ones.
    if (entryBytes == 0 || bytes.size() != ListHeaderBytes + entryBytes * count)
        return false;
    QVXByteReader reader(bytes.data(), bytes.size());
    reader.Skip(ListHeaderBytes);
    for (size_t index = 0; index < count; ++index)
    {
        // Sized for the larger version 2 entry, so it holds an entry of either version.
        uint8_t entry[InputChanEntryBytesV2] = {};
        if (!reader.ReadBytes(entry, entryBytes))
        {
            list.clear();
            return false;
        }
        INPUT_CHAN_SETTINGS settings;
        settings.channel = ReadBigEndian16(entry);
        if (version == InputChanVersion2)
        {
            settings.screenColor = ColorFromRgbBytes(entry + 2);
            settings.printColor = ColorFromRgbBytes(entry + 5);
        }
        else
        {
            // Here the highest byte comes first, so blue precedes green and red, unlike version 2.
            // The bytes 00 00 A5 FF give 0x0000A5FF, which is red 255, green 165, blue 0.
            settings.screenColor = (COLORREF(entry[2]) << 24) | (COLORREF(entry[3]) << 16) |
                                   (COLORREF(entry[4]) << 8) | COLORREF(entry[5]);
            settings.printColor = settings.screenColor;
        }
        list.push_back(settings);
    }
    return true;
}

// Version 1: byte 0 version, byte 1 count n, then n big-endian channels.
std::vector<uint8_t> KTRTesterRegistry::FormatBxBChanSettings(const std::vector<int32_t>& channels)
{
    // The one-byte count limits this list to 255 channels too.
    const size_t count = std::min<size_t>(channels.size(), 255);
    std::vector<uint8_t> bytes{BxBVersion, uint8_t(count)};
    for (size_t index = 0; index < count; ++index)
        AppendBigEndian16(bytes, channels[index]);
    return bytes;
}

// Like the pen list parser, it clears first and leaves the list empty when it answers false. Three
// channels need exactly 8 bytes.
bool KTRTesterRegistry::ParseBxBChanSettings(const std::vector<uint8_t>& bytes,
                                             std::vector<int32_t>& channels)
{
    channels.clear();
    if (bytes.size() < ListHeaderBytes || bytes[0] != BxBVersion)
        return false;
    const size_t count = bytes[1];
    if (bytes.size() != ListHeaderBytes + 2 * count)
        return false;
    for (size_t index = 0; index < count; ++index)
        channels.push_back(ReadBigEndian16(bytes.data() + ListHeaderBytes + 2 * index));
    return true;
}

// The parser's answer is not needed, because an empty list covers a missing value, a damaged block
// and a block without entries alike. All three end in the defaults.
void KTRTesterRegistry::LoadInputChanSettings(const std::string& name, int list)
{
    std::vector<INPUT_CHAN_SETTINGS>& target = list == 0 ? InputChanSettings : Input2ChanSettings;
    std::vector<uint8_t> bytes;
    RegReadBinary(m_testerKey, name, bytes);
    ParseInputChanSettings(bytes, target);
    if (target.empty())
        SetDefInChanSettings(list);
}

// Writes version 2 whatever was read, so a list loaded from version 1 is converted by the next
// store.
void KTRTesterRegistry::StoreInputChanSettings(const std::string& name,
                                               const std::vector<INPUT_CHAN_SETTINGS>& list)
{
    RegWriteBinary(m_testerKey, name, FormatInputChanSettings(list));
}

void KTRTesterRegistry::LoadBxBChanSettings()
{
    BxBChanSettings.clear();
    std::vector<uint8_t> bytes;
    RegReadBinary(m_testerKey, "BxBChanSettings", bytes);
    // Missing, empty or a damaged version 1: the list stays empty. Another
    // version, or a version 1 without entries, gets the defaults.
    if (bytes.empty())
        return;
    // The bytes 1, 3, 0, 5 promise three channels but hold one, so the list stays empty. The bytes
    // 1, 0 parse well and go on to the defaults, and a first byte of 2 skips the parser and does
    // the same.
    if (bytes[0] == BxBVersion && !ParseBxBChanSettings(bytes, BxBChanSettings))
        return;
    if (BxBChanSettings.empty())
        SetDefBxBChanSettings();
}

void KTRTesterRegistry::StoreBxBChanSettings()
{
    RegWriteBinary(m_testerKey, "BxBChanSettings", FormatBxBChanSettings(BxBChanSettings));
}

// The base class must open first, since RootKey is used right after. The mode then decides what
// m_testerKey means: the tester's root key, or the subkey of test mode 1 or 2. The load and store
// methods below write to whichever it is, so the mode has to be set before this call.
void KTRTesterRegistry::Open()
{
    QVXRegistry::Open();
    m_testerRootKey = RootKey().CreateSubKey("KTRTester");
    m_testerKey = m_testerRootKey;
    if (m_mode == 1)
    {
        m_testerKey = m_testerRootKey.CreateSubKey("Pelkest");
        // The transducer subkeys are opened in mode 1 alone, the one mode in which Load reads
        // them.
        for (int transducer = 0; transducer < TransducerCount; ++transducer)
            m_transducerKeys[size_t(transducer)] = m_testerKey.CreateSubKey(PelkRecords[transducer].key);
    }
    else if (m_mode == 2)
    {
        m_testerKey = m_testerRootKey.CreateSubKey("O2Test");
    }
}

void KTRTesterRegistry::MarkChosen(std::initializer_list<const char*> names) const
{
    const char* const modeKeys[] = {"KTRTester", "KTRTester\\Pelkest", "KTRTester\\O2Test"};
    // The key paths mirror those built in Open and must change with them. Modes other than 1 and 2
    // take entry 0, which also keeps mode 3 from indexing past the three entries.
    MarkChosen(m_mode == 1 || m_mode == 2 ? modeKeys[m_mode] : modeKeys[0], names);
}

// Closes in the reverse order of Open: transducer keys, tester key, tester root, then the base
// class's keys.
void KTRTesterRegistry::Close()
{
    for (QVXSettingsKey& key : m_transducerKeys)
        key.Close();
    m_testerKey.Close();
    m_testerRootKey.Close();
    QVXRegistry::Close();
}

void KTRTesterRegistry::Load(int mode)
{
    // Set before Open, which picks the subkey by it, and kept for Store and MarkChosen.
    m_mode = mode;
    Open();
    {
        // The inner braces end the batch before Close runs.
        QVXSettingsHive::Batch batch(*QVXMachineSettings());
        QVXRegistry::Load();
        LoadCommonValues();
        if (mode == 1)
            for (int transducer = 0; transducer < TransducerCount; ++transducer)
                LoadPelkRecord(m_transducerKeys[size_t(transducer)], Transducer(transducer));
        else if (mode == 2)
            LoadO2Values();
        else if (IsGeneralMode(mode))
            LoadGeneralValues();
    }
    Close();
}

// Answers 1 on success and 0 when the base class could not store its values; the general values
// are then not written. The base class stores in the general modes only. Mode 1 writes nothing but
// the common values, so the transducer records are input from the hive.
int KTRTesterRegistry::Store()
{
    Open();
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    StoreCommonValues();
    if (m_mode == 2)
        StoreO2Values();
    else if (IsGeneralMode(m_mode))
    {
        if (QVXRegistry::Store() == 0)
            return 0;
        StoreGeneralValues();
    }
    Close();
    return 1;
}

// Reads from the key of the current mode, so each test keeps its own window place, colours and
// pens, apart from modes 0 and 3, which share theirs. The fallback colours are white on black for
// the screen and black on white for print.
void KTRTesterRegistry::LoadCommonValues()
{
    const QVXSettingsKey& key = m_testerKey;
    nDialogLeft = RegReadInt(key, "nDialogLeft", 0);
    nDialogTop = RegReadInt(key, "nDialogTop", 0);
    nDialogRight = RegReadInt(key, "nDialogRight", 639);
    nDialogBottom = RegReadInt(key, "nDialogBottom", 479);
    nDialogWPFlags = RegReadInt(key, "nDialogWPFlags", 0);
    nDialogWPShowCmd = RegReadInt(key, "nDialogWPShowCmd", 5);
    Foreground = COLORREF(RegReadInt(key, "Foreground", int(KTRRgb(255, 255, 255))));
    Background = COLORREF(RegReadInt(key, "Background", int(KTRRgb(0, 0, 0))));
    PrintForeground = COLORREF(RegReadInt(key, "PrintForeground", int(KTRRgb(0, 0, 0))));
    PrintBackground = COLORREF(RegReadInt(key, "PrintBackground", int(KTRRgb(255, 255, 255))));
    YScrollLock = RegReadInt(key, "YScrollLock", 0) != 0;
    XAxisGrids = RegReadInt(key, "XAxisGrids", 0) != 0;
    YAxisGrids = RegReadInt(key, "YAxisGrids", 0) != 0;
    LoadInputChanSettings("InputChanSettings", 0);
    LoadInputChanSettings("Input2ChanSettings", 1);
    // Read here but not written by StoreCommonValues, so a change in memory does not outlast the
    // run through Store.
    BreathDetectMode = RegReadInt(key, "BreathDetectMode", 6);
}

// Names must match those in LoadCommonValues letter for letter, or a stored value is never found
// again. Flags are written as 1 or 0 and read back as "not 0".
void KTRTesterRegistry::StoreCommonValues()
{
    const QVXSettingsKey& key = m_testerKey;
    RegWriteInt(key, "nDialogLeft", nDialogLeft);
    RegWriteInt(key, "nDialogTop", nDialogTop);
    RegWriteInt(key, "nDialogRight", nDialogRight);
    RegWriteInt(key, "nDialogBottom", nDialogBottom);
    RegWriteInt(key, "nDialogWPFlags", nDialogWPFlags);
    RegWriteInt(key, "nDialogWPShowCmd", nDialogWPShowCmd);
    RegWriteInt(key, "Foreground", int(Foreground));
    RegWriteInt(key, "Background", int(Background));
    RegWriteInt(key, "PrintForeground", int(PrintForeground));
    RegWriteInt(key, "PrintBackground", int(PrintBackground));
    RegWriteInt(key, "YScrollLock", YScrollLock ? 1 : 0);
    RegWriteInt(key, "XAxisGrids", XAxisGrids ? 1 : 0);
    RegWriteInt(key, "YAxisGrids", YAxisGrids ? 1 : 0);
    StoreInputChanSettings("InputChanSettings", InputChanSettings);
    StoreInputChanSettings("Input2ChanSettings", Input2ChanSettings);
}

// Several of these are read only and not written by StoreGeneralValues: HumanFlowCorr, PneumoType,
// ClearOnZeroFlow, ZeroFlowMinutes and MaxSampleMinutes.
void KTRTesterRegistry::LoadGeneralValues()
{
    const QVXSettingsKey& key = m_testerKey;
    HumanFlowCorr = RegReadInt(key, "HumanFlowCorr", 0) != 0;
    PneumoType = RegReadInt(key, "PneumoType", 0);
    ClearOnZeroFlow = RegReadInt(key, "ClearOnZeroFlow", 1) != 0;
    ZeroFlowMinutes = RegReadInt(key, "ZeroFlowMinutes", 0);
    nSampleRate = RegReadInt(key, "nSampleRate", 50);
    nDisplayType = RegReadInt(key, "nDisplayType", 0);
    MaxSampleMinutes = RegReadInt(key, "MaxSampleMinutes", 60);
    XAxisScaleFactorIdx = RegReadInt(key, "XAxisScaleFactorIdx", 2);
    YAxisScaleFactorIdx = RegReadInt(key, "YAxisScaleFactorIdx", 0);
    Y2AxisScaleFactorIdx = RegReadInt(key, "Y2AxisScaleFactorIdx", 0);
    // The scale argument 3 must be the same here and in StoreGeneralValues, or the axis limits
    // come back changed.
    YAxisMin = RegReadScaledDouble(key, "YAxisMin", 3, -10.0);
    YAxisMax = RegReadScaledDouble(key, "YAxisMax", 3, 10.0);
    Y2AxisMin = RegReadScaledDouble(key, "Y2AxisMin", 3, 0.0);
    Y2AxisMax = RegReadScaledDouble(key, "Y2AxisMax", 3, 100.0);
    YSBPos = RegReadInt(key, "YSBPos", -1);
    Y2SBPos = RegReadInt(key, "Y2SBPos", -1);
    LoadBxBChanSettings();
}

void KTRTesterRegistry::StoreGeneralValues()
{
    const QVXSettingsKey& key = m_testerKey;
    RegWriteInt(key, "nSampleRate", nSampleRate);
    RegWriteInt(key, "nDisplayType", nDisplayType);
    RegWriteInt(key, "XAxisScaleFactorIdx", XAxisScaleFactorIdx);
    RegWriteInt(key, "YAxisScaleFactorIdx", YAxisScaleFactorIdx);
    RegWriteInt(key, "Y2AxisScaleFactorIdx", Y2AxisScaleFactorIdx);
    RegWriteScaledDouble(key, "YAxisMin", 3, YAxisMin);
    RegWriteScaledDouble(key, "YAxisMax", 3, YAxisMax);
    RegWriteScaledDouble(key, "Y2AxisMin", 3, Y2AxisMin);
    RegWriteScaledDouble(key, "Y2AxisMax", 3, Y2AxisMax);
    RegWriteInt(key, "YSBPos", YSBPos);
    RegWriteInt(key, "Y2SBPos", Y2SBPos);
    StoreBxBChanSettings();
}

void KTRTesterRegistry::LoadO2Values()
{
    const QVXSettingsKey& key = m_testerKey;
    O2_TEST_SETTINGS& o2 = O2TestSettings;
    o2.SoakO2Pct = RegReadScaledDouble(key, "SoakO2Pct", 3, 80.0);
    o2.RefO2Pct = RegReadScaledDouble(key, "RefO2Pct", 3, 21.0);
    o2.CalO2Pct = RegReadScaledDouble(key, "CalO2Pct", 3, 12.0);
    o2.SoakSeconds = RegReadInt(key, "SoakSeconds", 30);
    o2.RespFlushSeconds = RegReadInt(key, "RespFlushSeconds", 0);
    o2.CoolDownSeconds = RegReadInt(key, "CoolDownSeconds", 30);
    // Fixed result folders live in the data home.
    o2.LogFolder = RegReadString(key, "LogFolder", QVXDataHome() + "O2Testing");
    // Sizes the list before the loop writes by index, and drops serial numbers left from an
    // earlier load.
    o2.SerialNumbers.assign(O2_TEST_SETTINGS::SensorCount, std::string());
    // Value names count from 1 and the list from 0: SerialNum1 goes to index 0.
    for (int position = 1; position <= O2_TEST_SETTINGS::SensorCount; ++position)
        o2.SerialNumbers[size_t(position - 1)] = RegReadString(key, QVXFormat("SerialNum%d", position), "");
}

// Writes back the gas percentages and serial numbers. The phase seconds and the log folder are
// read by LoadO2Values but not stored here.
void KTRTesterRegistry::StoreO2Values()
{
    const QVXSettingsKey& key = m_testerKey;
    const O2_TEST_SETTINGS& o2 = O2TestSettings;
    RegWriteScaledDouble(key, "SoakO2Pct", 3, o2.SoakO2Pct);
    RegWriteScaledDouble(key, "RefO2Pct", 3, o2.RefO2Pct);
    RegWriteScaledDouble(key, "CalO2Pct", 3, o2.CalO2Pct);
    for (int position = 1; position <= O2_TEST_SETTINGS::SensorCount; ++position)
    {
        const size_t index = size_t(position - 1);
        // A list shorter than SensorCount writes empty text for the missing positions, so an old
        // serial number does not come back at the next load.
        RegWriteString(key, QVXFormat("SerialNum%d", position),
                       index < o2.SerialNumbers.size() ? o2.SerialNumbers[index] : std::string());
    }
}

// The transducer number picks both the defaults and the record, while the caller passes the key
// opened for that same number. For Honeywell without stored values this gives 5 minutes of
// warm-up, 40 of test and 10 of zero flow.
void KTRTesterRegistry::LoadPelkRecord(const QVXSettingsKey& key, Transducer transducer)
{
    const PelkDefaults& defaults = PelkRecords[transducer];
    Pelk_SETTINGS& record = PelkSettings[size_t(transducer)];
    record.WarmupMinutes = RegReadInt(key, "WarmupMinutes", defaults.warmupMinutes);
    record.TestMinutes = RegReadInt(key, "TestMinutes", defaults.testMinutes);
    record.ZeroFlowMinutes = RegReadInt(key, "ZeroFlowMinutes", defaults.zeroFlowMinutes);
    record.MaxVoltNoise = RegReadScaledDouble(key, "MaxVoltNoise", 3, defaults.maxVoltNoise);
    record.MaxVolDrift = RegReadScaledDouble(key, "MaxVolDrift", 3, defaults.maxVolDrift);
    // The data home is put in front of the default folder name only; a stored folder is used as it
    // was read.
    record.LogFolder = RegReadString(key, "LogFolder", QVXDataHome() + defaults.logFolder);
}
