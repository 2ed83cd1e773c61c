#pragma once

#include <string>
#include <vector>

// The predicted-value equation texts that the installation utility writes
// into a patient database, letter for letter (blanks included): stored
// databases and the predicted-value computation read them as they are.
namespace QVXConnectEquations
{
// Resting metabolic rate, gas-exchange variable 15.
extern const char* const harrisBenedictMale;
extern const char* const harrisBenedictFemale;

struct MetabolicAuthor
{
    const char* name;
    const char* maleText;
    const char* femaleText;
    // Schofield fills only the adult and senior columns.
    bool adultColumnsOnly;
};
const std::vector<MetabolicAuthor>& MetabolicAuthors();

// One year of a Wang 1993 band: intercept a and slope b of ln(height in m).
struct WangCoefficient
{
    int ageYears;
    const char* intercept;
    const char* slope;
};

// "=IF(Age<L,0,IF(AgeTrunc=L,term,...IF(Age>H,0,0)...))" for the band from
// the first to the last year given; ratio terms are "EXP(a+(b*LN(...)))*100".
std::string WangBandText(const std::vector<WangCoefficient>& years, bool ratioInPercent);
} // namespace QVXConnectEquations
