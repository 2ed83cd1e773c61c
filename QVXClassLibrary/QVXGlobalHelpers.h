#pragma once

#include <string>

// Free helpers every module may call: rounding, numbers with the user's
// decimal separator, identification checks, temporary names, the hand-over
// of an output file name to the PDF printer driver, and two environment
// formulas.

// Rounds half away from zero at the given decimal place. Negative decimals
// are reported and leave the value as it is.
void RoundToDecimals(double& value, int decimals);
double RoundedToDecimals(double value, int decimals);
int RoundToInt(double value);
// Toward zero; out-of-range values saturate and NaN gives 0, where a plain
// conversion would be undefined.
int TruncateToInt(long double value);
void RoundFloatToDecimals(float& value, int decimals);
int RoundFloatToInt(float value);

// Numbers as text with the decimal separator of the user's locale.
std::string FormatLocaleDecimal(int decimals, double value, bool withSign);
std::string FormatLocaleDouble(double value);
// toPeriod false: every "." becomes the user's separator (for display);
// toPeriod true: every user separator becomes "." (before parsing).
void ConvertDecimalSeparator(std::string& text, bool toPeriod);

// The computer's network name, at most 15 characters; empty when unknown.
void GetComputerNameString(std::string& name);

// An eight-character identification: a letter "A".."J" whose distance from
// "A" equals the sum of the seven digits after it, modulo 10.
bool IsValidCheckLetterID(const std::string& id);

// Twelve random characters of "0"-"9" and "a"-"z" followed by ".dtx".
std::string MakeTempFileName();
// The value modulo 36 as one character of "0"-"9", "a"-"z".
std::string Base36Digit(int value);

// Makes outside text (a patient's name) safe as one file-name part: path
// separators, control characters and ".." become "_". Empty when nothing
// usable is left (an empty text or ".").
std::string SanitizeFileNamePart(const std::string& part);

// Presets the PDF printer driver's output file to <stored PDF folder>/<name>.pdf.
// False when the folder setting or the folder is missing, or the name is
// unusable; nothing is written then.
bool SetPDFOutputFile(const std::string& name);
// Clears the preset so the driver asks for a file again.
void ResetPDFOutputFile();
// The preset output file; empty when none is set.
std::string GetPDFOutputFile();

// Partial pressure of water vapour in mmHg.
double WaterVaporPressure(double celsius, double relativeHumidityPercent);
double CelsiusToKelvin(double celsius);
