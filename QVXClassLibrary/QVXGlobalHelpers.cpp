/*
 * Rounds numbers, writes them with the user's decimal separator, checks identifications, makes
 * file names and computes two environment formulas. Decimal rounding shares one template for float
 * and double, and the text conversions share one lookup of the separator. The PDF preset lives in
 * the user settings: SetPDFOutputFile stores it, GetPDFOutputFile reads it back and
 * ResetPDFOutputFile empties it. The random generator behind the temporary names is shared by the
 * whole process and guarded by a lock.
 */
#include "QVXGlobalHelpers.h"

#include "QVXAsciiCase.h"
#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXLocale.h"
#include "QVXPDFOutputFolder.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace
{
const char* const INVALID_DECIMAL_PLACES = "Invalid decimal places: %d.";

const char* const PDF_DRIVER_KEY = "Software\\Corvane PDF";
const char* const PDF_OUTPUT_FILE_VALUE = "OutputFile";
const char* const PDF_BYPASS_SAVE_AS_VALUE = "BypassSaveAs";

const size_t COMPUTER_NAME_LENGTH = 15;
const int TEMP_NAME_LENGTH = 12;
const char* const TEMP_NAME_EXTENSION = ".dtx";

} // namespace

int TruncateToInt(long double value)
{
    // NaN fails both limit comparisons below, so it must be caught before the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

namespace
{

// Splits off the whole part and rounds only the fraction, which keeps a large whole part out of
// the multiplication. With 2.75 and one decimal, scale is 10 and half is 0.05: (0.75 + 0.05) * 10
// truncates to 8, giving 2 + 0.8 = 2.8. Infinity and NaN stay as they are.
template <typename Number> void RoundInPlace(Number& value, int decimals)
{
    if (decimals < 0)
    {
        QVX_REPORT(INVALID_DECIMAL_PLACES, decimals);
        return;
    }
    if (!std::isfinite(value))
        return;

    Number scale = 1;
    Number half = Number(0.5);
    for (int place = 0; place < decimals; ++place)
    {
        scale *= Number(10);
        half *= Number(0.1);
        // No double has a digit this far down: the value is already exact.
        if (!std::isfinite(scale))
            return;
    }
    // trunc cuts toward zero, so half takes the value's sign and -2.75 becomes -2.8.
    if (value < 0)
        half = -half;

    Number integral = std::trunc(value);
    value = integral + std::trunc((value - integral + half) * scale) / scale;
}

// The first character of the user's separator, whole even when it takes
// several bytes in UTF-8.
std::string UserDecimalSeparator()
{
    std::string setting = QVXGetLocale().DecimalSeparator();
    if (setting.empty())
        return ".";
    size_t length = 1;
    // A lead byte takes its continuation bytes along: 0xD9 0xAB stays one two-byte separator.
    if (static_cast<unsigned char>(setting[0]) >= 0xC0)
        while (length < setting.size() && (static_cast<unsigned char>(setting[length]) & 0xC0) == 0x80)
            ++length;
    return setting.substr(0, length);
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// cannot loop. An empty searched text would match at every position, hence the early return.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to)
        return;
    size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos)
    {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

std::mt19937_64 SeededGenerator()
{
    try
    {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }
    catch (...)
    {
        // No entropy source: the clock still differs between processes.
        auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        return std::mt19937_64(static_cast<uint64_t>(ticks) ^ static_cast<uint64_t>(getpid()));
    }
}
} // namespace

void RoundToDecimals(double& value, int decimals)
{
    RoundInPlace(value, decimals);
}

double RoundedToDecimals(double value, int decimals)
{
    RoundToDecimals(value, decimals);
    return value;
}

// 2.5 gives 3. NaN passes the rounding unchanged and becomes 0 in the truncation.
int RoundToInt(double value)
{
    RoundToDecimals(value, 0);
    return TruncateToInt(value);
}

void RoundFloatToDecimals(float& value, int decimals)
{
    RoundInPlace(value, decimals);
}

int RoundFloatToInt(float value)
{
    if (value == 0.0f)
        return 0;
    long double shifted = static_cast<long double>(value) + 0.5f;
    return TruncateToInt(shifted * 10.0f * 0.1f);
}

// The sign flag puts a plus before positive values too. printf ignores a negative precision and
// then writes six places.
std::string FormatLocaleDecimal(int decimals, double value, bool withSign)
{
    std::string text = withSign ? QVXFormat("%+.*f", decimals, value) : QVXFormat("%.*f", decimals, value);
    ReplaceAll(text, ".", UserDecimalSeparator());
    return text;
}

std::string FormatLocaleDouble(double value)
{
    std::string text = QVXFormat("%f", value);
    ReplaceAll(text, ".", UserDecimalSeparator());
    return text;
}

void ConvertDecimalSeparator(std::string& text, bool toPeriod)
{
    std::string separator = UserDecimalSeparator();
    if (toPeriod)
        ReplaceAll(text, separator, ".");
    else
        ReplaceAll(text, ".", separator);
}

void GetComputerNameString(std::string& name)
{
    name.clear();
    // The last byte is kept out of the call and stays zero, so a name cut short by gethostname is
    // still terminated.
    std::vector<char> buffer(HOST_NAME_MAX + 1, '\0');
    if (gethostname(buffer.data(), buffer.size() - 1) != 0)
        return;
    name = buffer.data();
    if (name.size() > COMPUTER_NAME_LENGTH)
        name.resize(COMPUTER_NAME_LENGTH);
}

bool IsValidCheckLetterID(const std::string& id)
{
    // A fixed placeholder identification that is always accepted.
    if (id == "B1111111" || id == "b1111111")
        return true;
    if (id.size() != 8)
        return false;

    const char letter = QVXAsciiUpper(id[0]);
    if (letter < 'A' || letter > 'J')
        return false;

    int digitSum = 0;
    for (size_t position = 1; position < id.size(); ++position)
    {
        char digit = id[position];
        if (digit < '0' || digit > '9')
            return false;
        digitSum += digit - '0';
    }
    return letter - 'A' == digitSum % 10;
}

std::string MakeTempFileName()
{
    // One generator for the process: names drawn within the same second differ.
    static std::mutex generatorMutex;
    static std::mt19937_64 generator = SeededGenerator();
    std::uniform_int_distribution<int> digit(0, 35);

    std::string name;
    {
        // Each draw changes the shared generator, so threads must take turns.
        std::lock_guard<std::mutex> lock(generatorMutex);
        for (int position = 0; position < TEMP_NAME_LENGTH; ++position)
            name += Base36Digit(digit(generator));
    }
    return name + TEMP_NAME_EXTENSION;
}

std::string Base36Digit(int value)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // A remainder keeps the sign in C++: -1 % 36 is -1, which is shifted to 35, the digit "z".
    int index = value % 36;
    if (index < 0)
        index += 36;
    return std::string(1, digits[index]);
}

std::string SanitizeFileNamePart(const std::string& part)
{
    std::string name = part;
    for (char& letter : name)
    {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // characters without this cast.
        unsigned char code = static_cast<unsigned char>(letter);
        if (letter == '/' || letter == '\\' || code < 0x20 || code == 0x7F)
            letter = '_';
    }
    // ".." becomes "_" and "..." becomes "_.", so no step to the parent folder is left.
    while (name.find("..") != std::string::npos)
        ReplaceAll(name, "..", "_");
    if (name == ".")
        return std::string();
    return name;
}

bool SetPDFOutputFile(const std::string& name)
{
    std::string fileName = SanitizeFileNamePart(name);
    if (fileName.empty())
        return false;

    std::string folder = GetPDFOutputFolder();
    // The slash is dropped for the test only. A setting of just "/" becomes empty here and is
    // refused.
    std::string folderToTest = folder;
    if (!folderToTest.empty() && folderToTest.back() == '/')
        folderToTest.pop_back();
    std::error_code error;
    if (folderToTest.empty() || !std::filesystem::is_directory(folderToTest, error))
        return false;

    // The PDF belongs inside the folder even when the setting lacks the slash.
    if (folder.back() != '/')
        folder += '/';

    QVXSettingsKey driverKey = QVXSettingsKey::Create(QVXUserSettings(), PDF_DRIVER_KEY);
    // The path goes first and a failure stops the chain, so the bypass value becomes "1" only
    // after a path was stored.
    bool written =
        driverKey.SetValue(PDF_OUTPUT_FILE_VALUE, QVXSettingsValue::String(folder + fileName + ".pdf")) &&
        driverKey.SetValue(PDF_BYPASS_SAVE_AS_VALUE, QVXSettingsValue::String("1"));
    driverKey.Close();
    return written;
}

void ResetPDFOutputFile()
{
    QVXSettingsKey driverKey = QVXSettingsKey::Create(QVXUserSettings(), PDF_DRIVER_KEY);
    driverKey.SetValue(PDF_OUTPUT_FILE_VALUE, QVXSettingsValue::String(std::string()));
    driverKey.SetValue(PDF_BYPASS_SAVE_AS_VALUE, QVXSettingsValue::String("0"));
    driverKey.Close();
}

std::string GetPDFOutputFile()
{
    QVXSettingsKey driverKey = QVXSettingsKey::Open(QVXUserSettings(), PDF_DRIVER_KEY);
    QVXSettingsValue outputFile;
    // A missing key, a missing value and a value of another type than string all count as no
    // preset.
    if (!driverKey.IsValid() || !driverKey.QueryValue(PDF_OUTPUT_FILE_VALUE, outputFile) ||
        outputFile.type != QVX_REG_SZ)
        return std::string();
    return outputFile.text;
}

// At 37 degrees the exponent is 0 and the power 1, so 100 % humidity gives 47.07 and 50 % gives
// 23.535. The divisor reaches zero at -232 degrees; temperatures must lie above that.
double WaterVaporPressure(double celsius, double relativeHumidityPercent)
{
    const double bodyTemperatureCelsius = 37.0;
    const double saturatedPressureAtBodyTemperatureMmHg = 47.07;
    double exponent = (celsius - bodyTemperatureCelsius) * 6.36 / (celsius + 232.0);
    return std::pow(10.0, exponent) * saturatedPressureAtBodyTemperatureMmHg *
           (relativeHumidityPercent * 0.01);
}

double CelsiusToKelvin(double celsius)
{
    return celsius + 273.15;
}
