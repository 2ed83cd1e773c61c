/*
 * Loads and stores the settings of the program's screens in a tree of keys under "Stravo". Each
 * group of values is listed once in a function template, with its names, defaults and a mark for
 * writing back; handing that template a SettingsReader makes it a load, a SettingsWriter a store.
 * Load and Store open the keys, let the base class do its part, run the section methods through
 * the SECTIONS table, add the calibration log and close the keys again. The section methods work
 * on the key members and the settings members, so Open has to come before them.
 */
#include "QVXStravoRegistry.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXNumberText.h"
#include "QVXPaths.h"
#include "QVXSettingsHive.h"

#include <filesystem>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace
{
// Tells whether Store writes a value back. A value marked No is still loaded, but a change made to
// it in memory is not saved. The reader accepts the mark and ignores it, which lets one listing
// serve both directions.
enum class Stored
{
    No,
    Yes
};

// The General texts were read into 256-byte buffers: 255 characters at most.
constexpr size_t GENERAL_TEXT_MAXIMUM = 255;

// Names of the subkeys under GXDlg, indexed by mode number. Saved settings lie under these exact
// names, so a changed string makes the program look in another key. The order has to match
// GX_MODE_WORDS and the mode numbers: index 2 is "None" here and "other" there.
const char* const GX_MODE_KEYS[QVXStravoRegistry::GXModeCount] = {"Bike",   "Treadmill", "None", "Metabolic",
                                                                  "Canopy", "Vent",      "Fick"};
// Words put into strMode on a load. They come from this table and not from the stored settings,
// and StoreGXDlgSettings does not write them.
const char* const GX_MODE_WORDS[QVXStravoRegistry::GXModeCount] = {
    "bike", "treadmill", "other", "metabolic", "canopy", "vent", "fick"};

// The three modes with a ten-column breath table; the others show eight.
int BxBColumnsOf(int mode)
{
    // The comparison depends on mode numbering: a mode added with a number up to GXModeNone gets
    // the full table, one added after it gets eight columns. For an eight-column mode, columns
    // from the ninth on are neither read nor written.
    return mode <= QVXStravoRegistry::GXModeNone ? QVXGXDlgSettings::BxBColumnCount : 8;
}

// Lets two spellings of one folder compare equal in Path: "a/b" becomes "a/b/", while "a/b/" is
// returned as it is.
std::string WithTrailingSeparator(std::string path)
{
    // The empty test has to come first, because back() on an empty string is undefined.
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// Reads a section: a missing or unreadable value takes its default, which
// is written back for every kind but texts and property blocks.
class SettingsReader
{
public:
    explicit SettingsReader(const QVXSettingsKey& key) : m_key(key) {}

    // The last parameter has no name because a load treats stored and unstored values alike. It
    // stays in the signature so that the section templates compile with the reader and the writer.
    void Number(const std::string& name, int& value, int defaultValue, Stored)
    {
        value = RegReadInt(m_key, name, defaultValue);
    }
    // The number of decimals is part of how the value is kept, so load and store have to agree on
    // it. They do, because both get it from the same line of a section template.
    void Real(const std::string& name, double& value, int decimals, double defaultValue, Stored)
    {
        value = RegReadScaledDouble(m_key, name, decimals, defaultValue);
    }
    void RealInRange(const std::string& name, double& value, int decimals, double defaultValue,
                     double minimum, double maximum, Stored)
    {
        value = RegReadScaledDoubleInRange(m_key, name, decimals, defaultValue, minimum, maximum);
    }
    void NumberAsReal(const std::string& name, double& value, int defaultValue, Stored)
    {
        // The stored int is taken as unsigned before it becomes a double, so a stored -1 loads as
        // 4294967295.0 and never as a negative number. SettingsWriter::NumberAsReal makes the
        // opposite conversion.
        value = static_cast<double>(static_cast<uint32_t>(RegReadInt(m_key, name, defaultValue)));
    }
    // For whole numbers that are kept as text. The text is parsed as a double and then cut to an
    // int, so the default "12" gives 12.
    void NumberAsText(const std::string& name, int& value, const std::string& defaultText, Stored)
    {
        // Starts at zero so that the variable holds a defined value before the parser is called.
        double number = 0.0;
        QVXParseLeadingDouble(RegReadString(m_key, name, defaultText), number);
        value = TruncateToInt(number);
    }
    void NumberList(const std::string& name, std::vector<int>& values, const std::string& defaultText, Stored)
    {
        RegReadIntArray(m_key, name, defaultText, values);
    }
    // Takes neither a default nor a Stored mark: the bytes go straight from the key into the
    // caller's vector.
    void Block(const std::string& name, std::vector<uint8_t>& bytes) { RegReadBinary(m_key, name, bytes); }
    // A missing or too long text takes its default in memory only; the next
    // Store writes it.
    void Text(const std::string& name, std::string& value, const std::string& defaultText)
    {
        value = RegReadStringForStore(m_key, name, defaultText);
        // The limit is inclusive and counts bytes: a text of 255 is kept, one of 256 is replaced
        // by the default. The text is not cut, since a shortened one could name something else.
        if (value.size() > GENERAL_TEXT_MAXIMUM)
            value = defaultText;
    }
    // A path always ends in a separator; its default folder is made when it
    // is missing (that one level only). Earlier versions put the folder in
    // the program's folder.
    void Path(const std::string& name, std::string& value, const std::string& defaultFolder,
              const std::string& earlierFolder)
    {
        // The separator is added before anything is compared, so that the default handed to the
        // read and the one tested below are the same string.
        const std::string folder = WithTrailingSeparator(defaultFolder);
        // The earlier folder is passed in both spellings, with and without its last separator,
        // because a saved value may have either form.
        value =
            RegReadStringForStore(m_key, name, folder, {WithTrailingSeparator(earlierFolder), earlierFolder});
        // A path that differs from the default and is short enough is kept. It only gets its
        // separator, and the method returns before the directory code, so a folder chosen by the
        // user is not created here. The default itself and a path over 255 bytes go on to the
        // lines below.
        if (value.size() <= GENERAL_TEXT_MAXIMUM && value != folder)
        {
            value = WithTrailingSeparator(value);
            return;
        }
        value = folder;
        // The overloads that take an error code report file system failures through it instead of
        // throwing. The code is not examined afterwards, so a folder that can't be made does not
        // stop the load, and the value still names it.
        std::error_code error;
        if (!std::filesystem::exists(value, error))
            std::filesystem::create_directory(value, error);
    }

private:
    // A reference and not a copy: the key has to outlive the reader and be open while it is used.
    // The methods below meet this by creating the reader as a local variable over a key that Open
    // has set.
    const QVXSettingsKey& m_key;
};

// Writes a section: only the values marked stored, each unconditionally.
class SettingsWriter
{
public:
    explicit SettingsWriter(const QVXSettingsKey& key) : m_key(key) {}

    // Has the same shape as the reader's Number, with the value const and the default left unnamed
    // because a store has no use for it. A new kind of value needs a method in both classes, or
    // the templates that use it won't compile for one direction.
    void Number(const std::string& name, const int& value, int, Stored stored)
    {
        if (stored == Stored::Yes)
            RegWriteInt(m_key, name, value);
    }
    void Real(const std::string& name, const double& value, int decimals, double, Stored stored)
    {
        if (stored == Stored::Yes)
            RegWriteScaledDouble(m_key, name, decimals, value);
    }
    void RealInRange(const std::string& name, const double& value, int decimals, double, double, double,
                     Stored stored)
    {
        // Hands over to Real without the bounds: the range is passed along on a load and not on a
        // store. The 0.0 merely fills the place of the default, which Real ignores.
        Real(name, value, decimals, 0.0, stored);
    }
    void NumberAsReal(const std::string& name, const double& value, int, Stored stored)
    {
        // The double goes through uint32_t, which drops its fraction, and then to int. A value of
        // 4294967295.0 is handed on as -1, which the reader turns back into 4294967295.0. The
        // value has to be above -1 and below 4294967296, since a conversion from outside that
        // range is undefined.
        if (stored == Stored::Yes)
            RegWriteInt(m_key, name, static_cast<int>(static_cast<uint32_t>(value)));
    }
    void NumberAsText(const std::string& name, const int& value, const std::string&, Stored stored)
    {
        // Written as plain decimal digits, the form that the reader's NumberAsText can parse: 12
        // becomes "12".
        if (stored == Stored::Yes)
            RegWriteString(m_key, name, QVXFormat("%d", value));
    }
    void NumberList(const std::string& name, const std::vector<int>& values, const std::string&,
                    Stored stored)
    {
        if (stored == Stored::Yes)
            RegWriteIntArray(m_key, name, values);
    }
    // Blocks, texts and paths have no Stored argument, so each store writes them, whatever they
    // hold. This is also how a default that Text kept only in memory gets into the settings.
    void Block(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        RegWriteBinary(m_key, name, bytes);
    }
    void Text(const std::string& name, const std::string& value, const std::string&)
    {
        RegWriteString(m_key, name, value);
    }
    void Path(const std::string& name, const std::string& value, const std::string&, const std::string&)
    {
        RegWriteString(m_key, name, value);
    }

private:
    // Refers to the caller's key, under the same lifetime rule as in the reader.
    const QVXSettingsKey& m_key;
};

// Each section is listed once, in the order of reading, and serves both
// Load (with a reader) and Store (with a writer). S is the section's
// settings, const for a store.

// The export and PDF folders live with the machine's data: the program's
// folder may be read-only and is replaced by an update.
template <class Io, class S> void GeneralSection(Io& io, S& s, const std::string& dataFolder)
{
    // Both folders are joined to the names below by plain concatenation, so each has to end in a
    // separator: "/data/" gives "/data/Export Files", whereas "/data" would give "/dataExport
    // Files".
    const std::string programFolder = QVXExecutableFolder();
    io.Number("nDataDisplayMode", s.nDataDisplayMode, 0, Stored::Yes);
    io.Number("nOperatingMode", s.nOperatingMode, 1, Stored::Yes);
    // This value and the others marked No can be set in the stored settings and take effect at the
    // next load, but the program's own Store does not overwrite them.
    io.Number("nCalibrationThreshold", s.nCalibrationThreshold, 1000, Stored::No);
    io.Number("nCalibrationDeleteCount", s.nCalibrationDeleteCount, 250, Stored::No);
    io.Number("bEnableAutoExport", s.bEnableAutoExport, 0, Stored::No);
    // The path is written on each store even though bEnableAutoExport above it is not. On a load
    // with the default path, the folder is made whether or not the export is enabled.
    io.Path("strAutoExportPath", s.strAutoExportPath, dataFolder + "Export Files",
            programFolder + "Export Files");
    io.Number("nBikeID", s.nBikeID, 0, Stored::Yes);
    io.Number("nTreadmillID", s.nTreadmillID, 0, Stored::Yes);
    io.Number("nPulseOxID", s.nPulseOxID, 0, Stored::Yes);
    io.Number("nHRMonID", s.nHRMonID, 9, Stored::Yes);
    io.Number("nBikePort", s.nBikePort, 3, Stored::Yes);
    io.Number("nTreadmillPort", s.nTreadmillPort, 4, Stored::Yes);
    io.Number("nPulseOxPort", s.nPulseOxPort, 5, Stored::Yes);
    io.Number("nAssesmentWarning", s.nAssesmentWarning, 6, Stored::No);
    io.Text("strPDFPrinter", s.strPDFPrinter, "Corvane PDF");
    io.Path("strPDFOutputPath", s.strPDFOutputPath, dataFolder + "PDF Report", programFolder + "PDF Report");
    io.Number("bPrintToPDF", s.bPrintToPDF, 0, Stored::Yes);
    io.Number("bComments", s.bComments, 0, Stored::Yes);
}

template <class Io, class S> void VisitListDlgSection(Io& io, S& s)
{
    // The stored names in this section contain spaces and differ from the field names. They are
    // the link to values already saved, so renaming a field must leave the string alone.
    io.Number("sort col", s.nSortCol, 1, Stored::Yes);
    io.Number("sort order", s.nSortOrder, 1, Stored::Yes);
    io.Number("ID width", s.nIDWidth, 1800, Stored::Yes);
    io.Number("last name width", s.nLastNameWidth, 1800, Stored::Yes);
    io.Number("first name width", s.nFirstNameWidth, 1800, Stored::Yes);
    io.Number("middle name width", s.nMiddleNameWidth, 1800, Stored::Yes);
    io.Number("visit date width", s.nVisitDateWidth, 1800, Stored::Yes);
}

// Serves two dialogs with separate keys and settings. The flag keeps the race correction column
// out of the one that passes false, so that its key gets no such value.
template <class Io, class S> void RunPredictedsDlgSection(Io& io, S& s, bool withRaceCorrection)
{
    io.Number("nNameColWidth", s.nNameColWidth, 1800, Stored::Yes);
    io.Number("nRowHeaderColWidth", s.nRowHeaderColWidth, 900, Stored::Yes);
    io.Number("nValueColWidth", s.nValueColWidth, 1800, Stored::Yes);
    io.Number("nAuthorColWidth", s.nAuthorColWidth, 1800, Stored::Yes);
    io.Number("nFormulaColWidth", s.nFormulaColWidth, 1800, Stored::Yes);
    // An ordinary run-time test, so the line under it is compiled for both dialogs. The settings
    // type needs the field even where the flag is false.
    if (withRaceCorrection)
        io.Number("nRaceCorrectionColWidth", s.nRaceCorrectionColWidth, 1800, Stored::Yes);
}

template <class Io, class S> void PredictedsSection(Io& io, S& s)
{
    // The defaults of the limits form gapless ranges: 0 to 12, 13 to 16 and 17 to 99 for the first
    // six, then 0 to 15, 16 to 54 and 55 to 99 for the GX ones. Each limit is read by itself, and
    // nothing here checks that changed limits still meet, so a new default has to be matched in
    // its neighbour.
    io.NumberAsText("PedLower", s.PedLower, "0", Stored::Yes);
    io.NumberAsText("PedUpper", s.PedUpper, "12", Stored::Yes);
    io.NumberAsText("AdoLower", s.AdoLower, "13", Stored::Yes);
    io.NumberAsText("AdoUpper", s.AdoUpper, "16", Stored::Yes);
    io.NumberAsText("AdultLower", s.AdultLower, "17", Stored::Yes);
    io.NumberAsText("AdultUpper", s.AdultUpper, "99", Stored::Yes);
    io.NumberAsText("GXPedLower", s.GXPedLower, "0", Stored::Yes);
    io.NumberAsText("GXPedUpper", s.GXPedUpper, "15", Stored::Yes);
    io.NumberAsText("GXAdultLower", s.GXAdultLower, "16", Stored::Yes);
    io.NumberAsText("GXAdultUpper", s.GXAdultUpper, "54", Stored::Yes);
    io.NumberAsText("GXSeniorLower", s.GXSeniorLower, "55", Stored::Yes);
    io.NumberAsText("GXSeniorUpper", s.GXSeniorUpper, "99", Stored::Yes);
    io.Number("bForceSVCSameAsFVC", s.bForceSVCSameAsFVC, 1, Stored::Yes);
    io.Number("bDisableObesityThresholds", s.bDisableObesityThresholds, 0, Stored::Yes);
    io.Number("bVCO2Factor", s.bVCO2Factor, 1, Stored::Yes);
    io.Number("bComputeTrueO2CO2", s.bComputeTrueO2CO2, 1, Stored::Yes);
    io.Number("bVO2Kg", s.bVO2Kg, 1, Stored::Yes);
    io.Number("bMETs", s.bMETs, 1, Stored::Yes);
    io.Number("bO2Pulse", s.bO2Pulse, 1, Stored::Yes);
    io.Number("bVEVO2", s.bVEVO2, 1, Stored::Yes);
    io.Number("bVEVCO2", s.bVEVCO2, 1, Stored::Yes);
    io.Number("nPredMaxVE", s.nPredMaxVE, 0, Stored::Yes);
    // The five factors are loaded with bounds of 0 and 100 and kept with two decimals. A new
    // default has to fit both, as 1.21 and 0.70 do.
    io.RealInRange("nFEV1ConversionFactor", s.nFEV1ConversionFactor, 2, 40.0, 0.0, 100.0, Stored::Yes);
    io.RealInRange("nVCO2Factor", s.nVCO2Factor, 2, 1.21, 0.0, 100.0, Stored::Yes);
    io.RealInRange("nMaleBMI", s.nMaleBMI, 2, 27.80, 0.0, 100.0, Stored::Yes);
    io.RealInRange("nFemaleBMI", s.nFemaleBMI, 2, 27.30, 0.0, 100.0, Stored::Yes);
    io.RealInRange("nVERatioCorrection", s.nVERatioCorrection, 2, 0.70, 0.0, 100.0, Stored::Yes);
}

// The spirometry screens: their grid columns (the last one of SVC is read
// but never written back) and graph properties.
template <class Io, class S>
void TestDlgSection(Io& io, S& s, const std::vector<int>& columnDefaults, size_t storedColumns)
{
    // The stored names count from 1 and the array from 0, so column 0 is "nCol1VarID". The number
    // of defaults sets the number of columns, and nColVarID needs at least that many elements.
    // With four defaults and storedColumns at 3, columns 0 to 2 are marked Yes and column 3,
    // "nCol4VarID", is marked No.
    for (size_t column = 0; column < columnDefaults.size(); ++column)
        io.Number(QVXFormat("nCol%dVarID", static_cast<int>(column + 1)), s.nColVarID[column],
                  columnDefaults[column], column < storedColumns ? Stored::Yes : Stored::No);
    io.Block("GraphProps", s.GraphProps);
    io.Block("RTGraphProps", s.RTGraphProps);
}

template <class Io, class S> void StrapRawDlgSection(Io& io, S& s)
{
    // One default per column; the loop's limit of 3 has to change together with this array and
    // with nRawColVarID.
    const int columnDefaults[] = {46, 47, 88};
    for (int column = 0; column < 3; ++column)
        io.Number(QVXFormat("nRawCol%dVarID", column + 1), s.nRawColVarID[static_cast<size_t>(column)],
                  columnDefaults[column], Stored::Yes);
    io.NumberAsReal("nRRThreshold", s.nRRThreshold, 15, Stored::No);
    io.Number("MinFrequencyOpen", s.MinFrequencyOpen, 60, Stored::No);
    io.Number("MaxFrequencyOpen", s.MaxFrequencyOpen, 120, Stored::No);
    io.Number("MinFrequencyClosed", s.MinFrequencyClosed, 60, Stored::No);
    io.Number("MaxFrequencyClosed", s.MaxFrequencyClosed, 120, Stored::No);
    io.Number("OpenShutterBreaths", s.OpenShutterBreaths, 4, Stored::No);
    io.Real("dStrapThreshold", s.dStrapThreshold, 3, 0.010, Stored::No);
    // The only number marked Yes after the columns; the thresholds, frequencies and breath count
    // around it are loaded but left alone by a store.
    io.Real("SwitchInVol", s.SwitchInVol, 3, 0.200, Stored::Yes);
    io.Number("bAutoCloseShutter", s.bAutoCloseShutter, 0, Stored::No);
    io.Block("GraphProps", s.GraphProps);
    io.Block("RTGraphProps", s.RTGraphProps);
}

template <class Io, class S> void StrapTGVDlgSection(Io& io, S& s)
{
    const int columnDefaults[] = {89, 100, 101};
    for (int column = 0; column < 3; ++column)
        io.Number(QVXFormat("nTGVCol%dVarID", column + 1), s.nTGVColVarID[static_cast<size_t>(column)],
                  columnDefaults[column], Stored::Yes);
    // Several names here also occur in StrapRawDlgSection with other defaults, such as 20 here
    // against 15 there. They don't collide, because each section has a key of its own.
    io.NumberAsReal("nRRThreshold", s.nRRThreshold, 20, Stored::No);
    io.Number("OpenShutterBreaths", s.OpenShutterBreaths, 8, Stored::No);
    io.Number("ClosedShutterDuration", s.ClosedShutterDuration, 2, Stored::No);
    io.Number("nStrapDataWindowModel", s.nStrapDataWindowModel, 1, Stored::No);
    io.Real("dStrapThreshold", s.dStrapThreshold, 3, 0.010, Stored::No);
    io.Real("SwitchInVol", s.SwitchInVol, 3, 0.100, Stored::Yes);
    io.Real("dPctTidal", s.dPctTidal, 3, 0.500, Stored::No);
    io.Number("bAutoCloseShutter", s.bAutoCloseShutter, 0, Stored::No);
    io.Number("bShowStrapDataWindow", s.bShowStrapDataWindow, 1, Stored::No);
    io.Number("bShowVolError", s.bShowVolError, 1, Stored::No);
    io.Block("GraphProps", s.GraphProps);
    io.Block("RTGraphProps", s.RTGraphProps);
}

template <class Io, class S> void ReportsDlgSection(Io& io, S& s)
{
    // The four margins are not written by a store, whereas the four choices after them are.
    io.Number("nLeftMargin", s.nLeftMargin, 1300, Stored::No);
    io.Number("nRightMargin", s.nRightMargin, 1300, Stored::No);
    io.Number("nTopMargin", s.nTopMargin, 1400, Stored::No);
    io.Number("nBottomMargin", s.nBottomMargin, 1400, Stored::No);
    io.Number("nChartSpeed", s.nChartSpeed, 0, Stored::Yes);
    io.Number("nVolumeScale", s.nVolumeScale, 0, Stored::Yes);
    io.Number("nBioAgeIndex", s.nBioAgeIndex, 0, Stored::Yes);
    io.Number("nTimeDownAvg", s.nTimeDownAvg, 0, Stored::Yes);
}

template <class Io, class S> void ProtocolsDlgSection(Io& io, S& s)
{
    io.Number("nNameColWidth", s.nNameColWidth, 4260, Stored::Yes);
    io.Number("nActiveColWidth", s.nActiveColWidth, 1530, Stored::Yes);
}

// The column widths of a list, all with one default and all kept.
template <class S>
using ColumnWidthList = std::initializer_list<std::pair<const char*, int std::remove_const_t<S>::*>>;
// Each entry pairs a stored name with a pointer to the int member that holds the width. S is
// deduced from the settings argument alone; its const is stripped for the member pointers and
// comes back through s.*width, so a store sees const widths. A member that isn't an int can't be
// put in such a list.
template <class Io, class S> void ColumnWidths(Io& io, S& s, int defaultWidth, ColumnWidthList<S> columns)
{
    for (const auto& [name, width] : columns)
        io.Number(name, s.*width, defaultWidth, Stored::Yes);
}

template <class Io, class S> void ProtocolDlgSection(Io& io, S& s)
{
    using T = std::remove_const_t<S>;
    // A new column takes one more pair here and is then both loaded and stored. A width missing
    // from the settings loads as 1600.
    ColumnWidths(io, s, 1600,
                 {{"label width", &T::nLabelWidth},
                  {"dosage width", &T::nDosageWidth},
                  {"breaths width", &T::nBreathsWidth},
                  {"comment width", &T::nCommentWidth}});
}

template <class Io, class S> void ExProtocolDlgSection(Io& io, S& s)
{
    using T = std::remove_const_t<S>;
    ColumnWidths(io, s, 1600,
                 {{"type width", &T::nTypeWidth},
                  {"time width", &T::nTimeWidth},
                  {"speed width", &T::nSpeedWidth},
                  {"grade width", &T::nGradeWidth},
                  {"watts width", &T::nWattsWidth}});
}

template <class Io, class S> void SelectPFPredAuthorSection(Io& io, S& s)
{
    using T = std::remove_const_t<S>;
    // The names equal the field names here, but they are separate strings that the compiler does
    // not compare. A wrong pairing would load one column's width into another without an error.
    ColumnWidths(io, s, 880,
                 {{"nVariableColWidth", &T::nVariableColWidth},
                  {"nMalePedColWidth", &T::nMalePedColWidth},
                  {"nMaleAdolColWidth", &T::nMaleAdolColWidth},
                  {"nMaleAdultColWidth", &T::nMaleAdultColWidth},
                  {"nFemalePedColWidth", &T::nFemalePedColWidth},
                  {"nFemaleAdolColWidth", &T::nFemaleAdolColWidth},
                  {"nFemaleAdultColWidth", &T::nFemaleAdultColWidth}});
}

template <class Io, class S> void SelectGXPredAuthorSection(Io& io, S& s)
{
    using T = std::remove_const_t<S>;
    ColumnWidths(io, s, 880,
                 {{"nVariableColWidth", &T::nVariableColWidth},
                  {"nPedColWidth", &T::nPedColWidth},
                  {"nAdolColWidth", &T::nAdolColWidth},
                  {"nAdultColWidth", &T::nAdultColWidth},
                  {"nObeseColWidth", &T::nObeseColWidth}});
}

template <class Io, class S> void CalLogSection(Io& io, S& s)
{
    io.Number("DrawFailureMode", s.DrawFailureMode, 0, Stored::No);
    // Each list is kept under one name as a whole, unlike the single widths of other sections, so
    // the number of columns is not fixed here.
    io.NumberList("EnvColWidths", s.EnvColWidths, "", Stored::Yes);
    io.NumberList("FlowColWidths", s.FlowColWidths, "", Stored::Yes);
    io.NumberList("N2ColWidths", s.N2ColWidths, "", Stored::Yes);
    io.NumberList("BoxColWidths", s.BoxColWidths, "", Stored::Yes);
    io.NumberList("MouthColWidths", s.MouthColWidths, "", Stored::Yes);
    io.NumberList("MIPMEPColWidths", s.MIPMEPColWidths, "", Stored::Yes);
    io.NumberList("O2ColWidths", s.O2ColWidths, "", Stored::Yes);
    io.NumberList("CO2ColWidths", s.CO2ColWidths, "", Stored::Yes);
    io.NumberList("CalColWidths", s.CalColWidths, "", Stored::Yes);
}

template <class Io, class S> void BxBSection(Io& io, S& s, int columns)
{
    // Defaults for the first four columns; the later ones get -1. The test for column < 4 guards
    // the index into this array. Column 3 is thus "nCol4VarID" with 1060, and column 4 is
    // "nCol5VarID" with -1.
    const int idDefaults[] = {3021, 3057, 3058, 1060};
    for (int column = 0; column < columns; ++column)
        io.Number(QVXFormat("nCol%dVarID", column + 1), s.nBxBColVarID[static_cast<size_t>(column)],
                  column < 4 ? idDefaults[column] : -1, Stored::Yes);
    // Uses the same 1-based numbering in the same key as the loop above; the suffix, Width against
    // VarID, keeps the names apart.
    for (int column = 0; column < columns; ++column)
        io.Number(QVXFormat("nCol%dWidth", column + 1), s.nBxBColWidth[static_cast<size_t>(column)], 800,
                  Stored::Yes);
}

template <class Io, class S> void SummarySection(Io& io, S& s)
{
    // Only the first three rows have a default of their own; from "nRow4VarID" on it is -1. The
    // row test protects this array, so a further default needs both the array and the 3 below
    // changed.
    const int idDefaults[] = {3021, 3057, 3058};
    for (int row = 0; row < QVXGXDlgSettings::SummaryRowCount; ++row)
        io.Number(QVXFormat("nRow%dVarID", row + 1), s.nSummaryRowVarID[static_cast<size_t>(row)],
                  row < 3 ? idDefaults[row] : -1, Stored::Yes);
    // Data types and widths are counted by two separate constants, so there need not be a width
    // for each data type or the reverse. Both kinds are kept as "nCol" names that differ in the
    // ending.
    for (int column = 0; column < QVXGXDlgSettings::SummaryDataTypeCount; ++column)
        io.Number(QVXFormat("nCol%dDataTypeID", column + 1),
                  s.nSummaryColDataTypeID[static_cast<size_t>(column)], -1, Stored::Yes);
    for (int column = 0; column < QVXGXDlgSettings::SummaryColumnCount; ++column)
        io.Number(QVXFormat("nCol%dWidth", column + 1), s.nSummaryColWidth[static_cast<size_t>(column)], 800,
                  Stored::Yes);
}

template <class Io, class S> void ModeGraphsSection(Io& io, S& s)
{
    // The blocks lie in the mode's own key, beside its BxB and Summary subkeys, which is why the
    // callers pass keys.mode here.
    io.Block("Graph1Props", s.Graph1Props);
    io.Block("RTGraphProps", s.RTGraphProps);
    io.Block("Graph2Props", s.Graph2Props);
}

// Only the four gas concentrations are written back.
template <class Io, class S> void GXCalibrationSection(Io& io, S& s)
{
    io.RealInRange("RefO2Pct", s.RefO2Pct, 3, 21.0, 0.0, 100.0, Stored::Yes);
    io.RealInRange("RefCO2Pct", s.RefCO2Pct, 3, 0.0, 0.0, 100.0, Stored::Yes);
    io.RealInRange("CalO2Pct", s.CalO2Pct, 3, 12.0, 0.0, 100.0, Stored::Yes);
    io.RealInRange("CalCO2Pct", s.CalCO2Pct, 3, 5.0, 0.0, 100.0, Stored::Yes);
    io.Number("HiAmbCO2PPM", s.HiAmbCO2PPM, 1500, Stored::No);
    io.Real("SigCO2GainChangePct", s.SigCO2GainChangePct, 3, 10.0, Stored::No);
    io.Number("RecGasCalDays", s.RecGasCalDays, 365, Stored::No);
    io.Real("RestrictSampPDDecr", s.RestrictSampPDDecr, 3, 0.100, Stored::No);
}

template <class Io, class S> void GXDlgValuesSection(Io& io, S& s)
{
    // These values are common to all modes and lie directly in the GXDlg key, beside the mode
    // subkeys and Calibration.
    io.Number("nGXScriptID", s.nGXScriptID, 0, Stored::Yes);
    io.Number("nExtDeadSpaceCPX", s.nExtDeadSpaceCPX, 20, Stored::Yes);
    io.Number("nMechDeadSpaceCPX", s.nMechDeadSpaceCPX, 85, Stored::Yes);
    io.Number("nExtDeadSpaceNKT", s.nExtDeadSpaceNKT, 7, Stored::Yes);
    io.Number("nMechDeadSpaceNKT", s.nMechDeadSpaceNKT, 7, Stored::Yes);
}

} // namespace

QVXStravoRegistry::QVXStravoRegistry() = default;

QVXStravoRegistry::~QVXStravoRegistry() = default;

void QVXStravoRegistry::Open()
{
    // Has to run first, because RootKey() is used on the next line. Every key here is then made
    // from its parent, so a parent must be set before its children: m_stravoKey before the
    // sections, m_gxDlgKey before the modes and Calibration. Load goes through here as well, so
    // CreateSubKey is also called when settings are merely read.
    QVXRegistry::Open();
    m_stravoKey = RootKey().CreateSubKey("Stravo");
    m_generalKey = m_stravoKey.CreateSubKey("General");
    m_predictedsKey = m_stravoKey.CreateSubKey("Predicteds");
    m_runPredictedsDlgKey = m_stravoKey.CreateSubKey("RunPredictedsDlg");
    m_runGXPredictedsDlgKey = m_stravoKey.CreateSubKey("RunGXPredictedsDlg");
    m_selectPFPredAuthorKey = m_stravoKey.CreateSubKey("SelectPFPredAuthor");
    m_selectGXPredAuthorKey = m_stravoKey.CreateSubKey("SelectGXPredAuthor");
    m_visitListDlgKey = m_stravoKey.CreateSubKey("VisitListDlg");
    m_fvcDlgKey = m_stravoKey.CreateSubKey("FVCDlg");
    m_svcDlgKey = m_stravoKey.CreateSubKey("SVCDlg");
    m_mvvDlgKey = m_stravoKey.CreateSubKey("MVVDlg");
    // The lower-case first letter differs from the neighbouring names. Saved settings lie under
    // this spelling, so it has to stay.
    m_strapRawDlgKey = m_stravoKey.CreateSubKey("strapRawDlg");
    m_strapTGVDlgKey = m_stravoKey.CreateSubKey("StrapTGVDlg");
    m_reportsDlgKey = m_stravoKey.CreateSubKey("ReportsDlg");
    m_protocolsDlgKey = m_stravoKey.CreateSubKey("ProtocolsDlg");
    m_protocolDlgKey = m_stravoKey.CreateSubKey("ProtocolDlg");
    m_exProtocolDlgKey = m_stravoKey.CreateSubKey("ExProtocolDlg");
    m_calLogKey = m_stravoKey.CreateSubKey("CalLog");
    m_gxDlgKey = m_stravoKey.CreateSubKey("GXDlg");
    // One mode number picks the key name here, the entry in m_modeKeys and, in the GX load and
    // store, the entry in GXDlgModes. The three have to keep the same order.
    for (int mode = 0; mode < GXModeCount; ++mode)
    {
        ModeKeys& keys = m_modeKeys[static_cast<size_t>(mode)];
        keys.mode = m_gxDlgKey.CreateSubKey(GX_MODE_KEYS[mode]);
        keys.bxb = keys.mode.CreateSubKey("BxB");
        keys.summary = keys.mode.CreateSubKey("Summary");
    }
    m_gxCalibrationKey = m_gxDlgKey.CreateSubKey("Calibration");
}

void QVXStravoRegistry::Close()
{
    QVXRegistry::Close();
    // This list has to be kept in step with Open: a key that is added there and left out here is
    // not closed by this method. The mode keys are not in it, since they sit in an array with a
    // loop of its own.
    for (QVXSettingsKey* key : {&m_generalKey,
                                &m_predictedsKey,
                                &m_runPredictedsDlgKey,
                                &m_runGXPredictedsDlgKey,
                                &m_selectPFPredAuthorKey,
                                &m_selectGXPredAuthorKey,
                                &m_visitListDlgKey,
                                &m_fvcDlgKey,
                                &m_svcDlgKey,
                                &m_mvvDlgKey,
                                &m_strapRawDlgKey,
                                &m_strapTGVDlgKey,
                                &m_reportsDlgKey,
                                &m_protocolsDlgKey,
                                &m_protocolDlgKey,
                                &m_exProtocolDlgKey,
                                &m_calLogKey,
                                &m_gxCalibrationKey,
                                &m_gxDlgKey,
                                &m_stravoKey})
        key->Close();
    for (ModeKeys& keys : m_modeKeys)
    {
        keys.bxb.Close();
        keys.summary.Close();
        keys.mode.Close();
    }
}

namespace
{
// Every section of the screen settings but the calibration log, with its
// load and its store, in the order they are read and written.
struct SectionIo
{
    // Both pointers take no arguments, which is why each section method finds its key and settings
    // in members of the object.
    void (QVXStravoRegistry::*load)();
    void (QVXStravoRegistry::*store)();
};

// A new section needs a row here, and its key in both Open and Close. The calibration log can't be
// a row, because its methods take a key and a settings object and so don't fit the pointer types.
constexpr SectionIo SECTIONS[] = {
    {&QVXStravoRegistry::LoadGeneralSettings, &QVXStravoRegistry::StoreGeneralSettings},
    {&QVXStravoRegistry::LoadVisitListDlgSettings, &QVXStravoRegistry::StoreVisitListDlgSettings},
    {&QVXStravoRegistry::LoadRunPredictedsDlgSettings, &QVXStravoRegistry::StoreRunPredictedsDlgSettings},
    {&QVXStravoRegistry::LoadRunGXPredictedsDlgSettings, &QVXStravoRegistry::StoreRunGXPredictedsDlgSettings},
    {&QVXStravoRegistry::LoadPredictedsSettings, &QVXStravoRegistry::StorePredictedsSettings},
    {&QVXStravoRegistry::LoadFVCDlgSettings, &QVXStravoRegistry::StoreFVCDlgSettings},
    {&QVXStravoRegistry::LoadSVCDlgSettings, &QVXStravoRegistry::StoreSVCDlgSettings},
    {&QVXStravoRegistry::LoadGXDlgSettings, &QVXStravoRegistry::StoreGXDlgSettings},
    {&QVXStravoRegistry::LoadStrapTGVDlgSettings, &QVXStravoRegistry::StoreStrapTGVDlgSettings},
    {&QVXStravoRegistry::LoadStrapRawDlgSettings, &QVXStravoRegistry::StoreStrapRawDlgSettings},
    {&QVXStravoRegistry::LoadMVVDlgSettings, &QVXStravoRegistry::StoreMVVDlgSettings},
    {&QVXStravoRegistry::LoadReportsDlgSettings, &QVXStravoRegistry::StoreReportsDlgSettings},
    {&QVXStravoRegistry::LoadProtocolsDlgSettings, &QVXStravoRegistry::StoreProtocolsDlgSettings},
    {&QVXStravoRegistry::LoadProtocolDlgSettings, &QVXStravoRegistry::StoreProtocolDlgSettings},
    {&QVXStravoRegistry::LoadExProtocolDlgSettings, &QVXStravoRegistry::StoreExProtocolDlgSettings},
    {&QVXStravoRegistry::LoadSelectPFPredAuthorSettings, &QVXStravoRegistry::StoreSelectPFPredAuthorSettings},
    {&QVXStravoRegistry::LoadSelectGXPredAuthorSettings, &QVXStravoRegistry::StoreSelectGXPredAuthorSettings},
};
} // namespace

void QVXStravoRegistry::Load()
{
    // One write of the settings file for every default written back.
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    // The keys have to be set before the first section method runs, and they are closed only after
    // the calibration log. The batch above was declared first, so it ends last, after Close.
    Open();
    QVXRegistry::Load();
    for (const SectionIo& section : SECTIONS)
        (this->*section.load)();
    // Called apart from the table with this object's own key and settings as arguments.
    LoadCalLogSettings(m_calLogKey, CalLog);
    Close();
}

// Writes the base class's settings first and goes on to the sections only if that returned
// something other than 0. Close runs in both cases. The result is reduced to 0 or 1, so a base
// result of 5, for instance, comes back as 1.
int QVXStravoRegistry::Store()
{
    QVXSettingsHive::Batch batch(*QVXMachineSettings());
    Open();
    const int stored = QVXRegistry::Store();
    if (stored != 0)
    {
        for (const SectionIo& section : SECTIONS)
            (this->*section.store)();
        StoreCalLogSettings(m_calLogKey, CalLog);
    }
    Close();
    return stored == 0 ? 0 : 1;
}

void QVXStravoRegistry::LoadGeneralSettings()
{
    SettingsReader reader(m_generalKey);
    // The data folder is passed in on loads and stores alike, since both use the same template;
    // the writer ignores the default paths built from it.
    GeneralSection(reader, General, QVXDataHome());
}

void QVXStravoRegistry::StoreGeneralSettings()
{
    SettingsWriter writer(m_generalKey);
    // as_const makes the template's S a const type, so a section that tried to change a setting
    // during a store would not compile. The other stores do the same.
    GeneralSection(writer, std::as_const(General), QVXDataHome());
}

void QVXStravoRegistry::LoadVisitListDlgSettings()
{
    SettingsReader reader(m_visitListDlgKey);
    VisitListDlgSection(reader, VisitListDlg);
}

void QVXStravoRegistry::StoreVisitListDlgSettings()
{
    SettingsWriter writer(m_visitListDlgKey);
    VisitListDlgSection(writer, std::as_const(VisitListDlg));
}

void QVXStravoRegistry::LoadRunPredictedsDlgSettings()
{
    SettingsReader reader(m_runPredictedsDlgKey);
    // The flag has to be the same here and in the store below, or the race correction width would
    // be read without being saved, or saved without being read.
    RunPredictedsDlgSection(reader, RunPredictedsDlg, true);
}

void QVXStravoRegistry::StoreRunPredictedsDlgSettings()
{
    SettingsWriter writer(m_runPredictedsDlgKey);
    RunPredictedsDlgSection(writer, std::as_const(RunPredictedsDlg), true);
}

void QVXStravoRegistry::LoadRunGXPredictedsDlgSettings()
{
    SettingsReader reader(m_runGXPredictedsDlgKey);
    RunPredictedsDlgSection(reader, RunGXPredictedsDlg, false);
}

void QVXStravoRegistry::StoreRunGXPredictedsDlgSettings()
{
    SettingsWriter writer(m_runGXPredictedsDlgKey);
    RunPredictedsDlgSection(writer, std::as_const(RunGXPredictedsDlg), false);
}

void QVXStravoRegistry::LoadPredictedsSettings()
{
    SettingsReader reader(m_predictedsKey);
    PredictedsSection(reader, Predicteds);
}

void QVXStravoRegistry::StorePredictedsSettings()
{
    SettingsWriter writer(m_predictedsKey);
    PredictedsSection(writer, std::as_const(Predicteds));
}

namespace
{
// Default column ids, whose count also sets how many columns a screen has. These vectors are built
// during static initialization, so the loads and stores that use them must not be called from
// static initializers in other files.
const std::vector<int> FVC_COLUMNS = {2, 4, 9, 23, 24};
// The fourth entry repeats 54; it is the default of the column that is read but not stored.
const std::vector<int> SVC_COLUMNS = {52, 53, 54, 54};
const std::vector<int> MVV_COLUMNS = {48, 49, 50};
} // namespace

void QVXStravoRegistry::LoadFVCDlgSettings()
{
    SettingsReader reader(m_fvcDlgKey);
    // Passing the full size marks all five columns as stored.
    TestDlgSection(reader, FVCDlg, FVC_COLUMNS, FVC_COLUMNS.size());
}

void QVXStravoRegistry::StoreFVCDlgSettings()
{
    SettingsWriter writer(m_fvcDlgKey);
    TestDlgSection(writer, std::as_const(FVCDlg), FVC_COLUMNS, FVC_COLUMNS.size());
}

void QVXStravoRegistry::LoadSVCDlgSettings()
{
    SettingsReader reader(m_svcDlgKey);
    // The 3 has no effect on a load, because the reader ignores the mark: all four columns are
    // read. It is kept equal to the one in the store.
    TestDlgSection(reader, SVCDlg, SVC_COLUMNS, 3);
}

void QVXStravoRegistry::StoreSVCDlgSettings()
{
    SettingsWriter writer(m_svcDlgKey);
    // Here the 3 counts: "nCol1VarID" to "nCol3VarID" are written, and "nCol4VarID" keeps whatever
    // the key holds.
    TestDlgSection(writer, std::as_const(SVCDlg), SVC_COLUMNS, 3);
}

void QVXStravoRegistry::LoadMVVDlgSettings()
{
    SettingsReader reader(m_mvvDlgKey);
    TestDlgSection(reader, MVVDlg, MVV_COLUMNS, MVV_COLUMNS.size());
}

void QVXStravoRegistry::StoreMVVDlgSettings()
{
    SettingsWriter writer(m_mvvDlgKey);
    TestDlgSection(writer, std::as_const(MVVDlg), MVV_COLUMNS, MVV_COLUMNS.size());
}

// Reads each mode from three keys: columns from BxB, rows and columns from Summary, and graph
// blocks from the mode key. The values shared by the modes follow after the loop, from Calibration
// and from GXDlg itself.
void QVXStravoRegistry::LoadGXDlgSettings()
{
    for (int mode = 0; mode < GXModeCount; ++mode)
    {
        const ModeKeys& keys = m_modeKeys[static_cast<size_t>(mode)];
        QVXGXDlgSettings& settings = GXDlgModes[static_cast<size_t>(mode)];
        SettingsReader bxb(keys.bxb);
        // The store takes its column count from the same function, so that what is read for a mode
        // is also what is written.
        BxBSection(bxb, settings, BxBColumnsOf(mode));
        SettingsReader summary(keys.summary);
        SummarySection(summary, settings);
        SettingsReader graphs(keys.mode);
        ModeGraphsSection(graphs, settings);
        // Set on each load from the fixed table, so any earlier content is replaced.
        settings.strMode = GX_MODE_WORDS[mode];
    }
    SettingsReader calibration(m_gxCalibrationKey);
    GXCalibrationSection(calibration, GXCalibration);
    SettingsReader values(m_gxDlgKey);
    GXDlgValuesSection(values, GXDlg);
}

// Mirrors the load key by key; the const reference to the settings does the work that as_const
// does in the other stores.
void QVXStravoRegistry::StoreGXDlgSettings()
{
    for (int mode = 0; mode < GXModeCount; ++mode)
    {
        const ModeKeys& keys = m_modeKeys[static_cast<size_t>(mode)];
        const QVXGXDlgSettings& settings = GXDlgModes[static_cast<size_t>(mode)];
        SettingsWriter bxb(keys.bxb);
        BxBSection(bxb, settings, BxBColumnsOf(mode));
        SettingsWriter summary(keys.summary);
        SummarySection(summary, settings);
        SettingsWriter graphs(keys.mode);
        ModeGraphsSection(graphs, settings);
    }
    SettingsWriter calibration(m_gxCalibrationKey);
    GXCalibrationSection(calibration, std::as_const(GXCalibration));
    SettingsWriter values(m_gxDlgKey);
    GXDlgValuesSection(values, std::as_const(GXDlg));
}

void QVXStravoRegistry::LoadStrapTGVDlgSettings()
{
    SettingsReader reader(m_strapTGVDlgKey);
    StrapTGVDlgSection(reader, StrapTGVDlg);
}

void QVXStravoRegistry::StoreStrapTGVDlgSettings()
{
    SettingsWriter writer(m_strapTGVDlgKey);
    StrapTGVDlgSection(writer, std::as_const(StrapTGVDlg));
}

void QVXStravoRegistry::LoadStrapRawDlgSettings()
{
    SettingsReader reader(m_strapRawDlgKey);
    StrapRawDlgSection(reader, StrapRawDlg);
}

void QVXStravoRegistry::StoreStrapRawDlgSettings()
{
    SettingsWriter writer(m_strapRawDlgKey);
    StrapRawDlgSection(writer, std::as_const(StrapRawDlg));
}

// Margins changed in memory are lost at the next load, because the matching store skips them and
// the reader takes the stored or default values again.
void QVXStravoRegistry::LoadReportsDlgSettings()
{
    SettingsReader reader(m_reportsDlgKey);
    ReportsDlgSection(reader, ReportsDlg);
}

void QVXStravoRegistry::StoreReportsDlgSettings()
{
    SettingsWriter writer(m_reportsDlgKey);
    ReportsDlgSection(writer, std::as_const(ReportsDlg));
}

void QVXStravoRegistry::LoadProtocolsDlgSettings()
{
    SettingsReader reader(m_protocolsDlgKey);
    ProtocolsDlgSection(reader, ProtocolsDlg);
}

void QVXStravoRegistry::StoreProtocolsDlgSettings()
{
    SettingsWriter writer(m_protocolsDlgKey);
    ProtocolsDlgSection(writer, std::as_const(ProtocolsDlg));
}

void QVXStravoRegistry::LoadProtocolDlgSettings()
{
    SettingsReader reader(m_protocolDlgKey);
    ProtocolDlgSection(reader, ProtocolDlg);
}

void QVXStravoRegistry::StoreProtocolDlgSettings()
{
    SettingsWriter writer(m_protocolDlgKey);
    ProtocolDlgSection(writer, std::as_const(ProtocolDlg));
}

void QVXStravoRegistry::LoadExProtocolDlgSettings()
{
    SettingsReader reader(m_exProtocolDlgKey);
    ExProtocolDlgSection(reader, ExProtocolDlg);
}

void QVXStravoRegistry::StoreExProtocolDlgSettings()
{
    SettingsWriter writer(m_exProtocolDlgKey);
    ExProtocolDlgSection(writer, std::as_const(ExProtocolDlg));
}

void QVXStravoRegistry::LoadSelectPFPredAuthorSettings()
{
    SettingsReader reader(m_selectPFPredAuthorKey);
    SelectPFPredAuthorSection(reader, SelectPFPredAuthor);
}

void QVXStravoRegistry::StoreSelectPFPredAuthorSettings()
{
    SettingsWriter writer(m_selectPFPredAuthorKey);
    SelectPFPredAuthorSection(writer, std::as_const(SelectPFPredAuthor));
}

void QVXStravoRegistry::LoadSelectGXPredAuthorSettings()
{
    SettingsReader reader(m_selectGXPredAuthorKey);
    SelectGXPredAuthorSection(reader, SelectGXPredAuthor);
}

void QVXStravoRegistry::StoreSelectGXPredAuthorSettings()
{
    SettingsWriter writer(m_selectGXPredAuthorKey);
    SelectGXPredAuthorSection(writer, std::as_const(SelectGXPredAuthor));
}

// Works only on its arguments, so it can fill any calibration log settings from any key. The
// caller has to pass an open key; Load does so between Open and Close.
void QVXStravoRegistry::LoadCalLogSettings(const QVXSettingsKey& key, QVXCalLogSettings& settings)
{
    SettingsReader reader(key);
    CalLogSection(reader, settings);
}

// The counterpart for an open key given by the caller. It writes the column width lists and leaves
// DrawFailureMode as it is in the key.
void QVXStravoRegistry::StoreCalLogSettings(const QVXSettingsKey& key, const QVXCalLogSettings& settings)
{
    SettingsWriter writer(key);
    CalLogSection(writer, settings);
}
