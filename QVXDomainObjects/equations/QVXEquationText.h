#pragma once

#include <string>
#include <utility>
#include <vector>

// The text work the predicted-value computations do on an equation before
// it is evaluated: names replaced by their values written as text.
namespace QVXEquationText
{
// A value as the computations write it into an equation ("%f").
std::string FormatValue(double value);

// Replaces every occurrence of name in text by replacement, left to right,
// never rescanning what was put in; an occurrence that is part of a longer
// name is kept. An empty name changes nothing.
void ReplaceAll(std::string& text, const std::string& name, const std::string& replacement);

// Replaces the names in the order given, each by its text. The order
// matters: a name that contains another must come before it.
void ReplaceNames(std::string& text, const std::vector<std::pair<std::string, std::string>>& names);

// Upper case (ASCII letters only, as the stored equations are written).
std::string UpperCase(std::string text);

// The text without a leading "=" (blanks before it are kept out too).
std::string WithoutLeadingEquals(const std::string& text);

// The text with every "=" removed.
std::string WithoutEquals(std::string text);

// The reason an equation gives no value at an age outside the ages it
// covers, in words, with the coverage's subject and verb ("the table
// covers"): "No FVC value for the age of 96.0 years: the table covers 3 to
// 95 years." The age reads with one decimal, or two where one would round
// it onto the range. Where the patient's equations take whole years
// (wholeAge, below 0 when they do not), that age follows: "the age of 2.5
// years (2 in whole years)", whichever age the equation was checked at.
std::string AgeOutsideReason(const std::string& variable, double age, double wholeAge, double firstAge,
                             double lastAge, const std::string& coverage);
} // namespace QVXEquationText
