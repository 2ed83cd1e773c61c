/*
 * Supplies formula texts for predicted values; nothing is calculated here. The metabolic rate
 * equations are fixed strings, while WangBandText assembles one nested IF from coefficients passed
 * as text, which keeps their digits exactly as given.
 */
#include "QVXConnectEquations.h"

namespace QVXConnectEquations
{
const char* const harrisBenedictMale =
    "=IF(BMI<=30,=66.473 + 13.7516 * WeightKg +  5.0033 * HeightCm - 6.755 * Age,"
    "=66.473 + (25 * (WeightKg - IdealWeightKg)) + 5.0033 * HeightCm - 6.755 * Age)";
const char* const harrisBenedictFemale =
    "=IF(BMI<=30,=665.095 + 9.563  * WeightKg + 1.8496 * HeightCm - 4.6756 * Age,"
    "=665.095 + (25 * (WeightKg - IdealWeightKg)) + 1.8496 * HeightCm - 4.6756 * Age)";

const std::vector<MetabolicAuthor>& MetabolicAuthors()
{
    // Under Schofield an age of exactly 60 falls in the middle band: a man of 70 kg gets 250 *
    // (0.048 * 70 + 3.653) = 1753.25. Ages below 30 give 0.0.
    static const std::vector<MetabolicAuthor> authors = {
        {"Schofield",
         "=IF(Age>60,250 * (0.049 * WeightKg + 2.459),IF(Age>=30,250 * (0.048 * WeightKg + 3.653),0.0))",
         "=IF(Age>60,250 * (0.038 * WeightKg + 2.755),IF(Age>=30,250 * (0.034 * WeightKg + 3.538),0.0))",
         true},
        {"Owen", "=10.2 * WeightKg + 879", "=7.18 * WeightKg + 795", false},
        {"Mifflin", "=(10 * WeightKg) + (6.25 * HeightCm) - (5 * Age) + 5",
         "=(10 * WeightKg) + (6.25 * HeightCm) - (5 * Age) - 161", false},
        {"Cunningham", "=(21.6 * FFM) + 370", "=(21.6 * FFM) + 370", false},
    };
    return authors;
}

// The years must come in ascending order, since the first and last set the age limits. Years 6 and
// 7 open three IFs, "Age<6", "AgeTrunc=6" and "AgeTrunc=7", so three brackets close the text after
// the complete "IF(Age>7,0,0)".
std::string WangBandText(const std::vector<WangCoefficient>& years, bool ratioInPercent)
{
    if (years.empty())
        return std::string();
    const std::string lowest = std::to_string(years.front().ageYears);
    const std::string highest = std::to_string(years.back().ageYears);
    std::string text = "=IF(Age<" + lowest + ",0,";
    for (const WangCoefficient& year : years)
    {
        text += "IF(AgeTrunc=" + std::to_string(year.ageYears) + ",";
        if (ratioInPercent)
            text += std::string("EXP(") + year.intercept + "+(" + year.slope + "*LN(HeightMeters)))*100";
        else
            text += std::string("EXP(") + year.intercept + "+" + year.slope + "*LN(HeightMeters))";
        text += ",";
    }
    text += "IF(Age>" + highest + ",0,0)";
    // Closes the age check and each year's IF.
    text += std::string(years.size() + 1, ')');
    return text;
}
} // namespace QVXConnectEquations
