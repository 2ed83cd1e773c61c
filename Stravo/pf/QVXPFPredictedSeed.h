#pragma once

#include <span>
#include <string>

class QVXDataStore;

// The pulmonary predicted-value set-up a fresh database starts with: the
// GLI-2012 spirometry equations (Quanjer et al., Eur Respir J
// 2012;40:1324-43) as one author, on the spline table the program ships,
// chosen for FVC, FEV1, FEV1/FVC and FEF25-75 in both sexes and every age
// band, and those variables marked for predicted values with limits at
// 1.645 standard scores. The predicted equation gives the median (M), the
// SD equation the coefficient of variation (S) and the power equation the
// power (L); FEV1/FVC in percent.
//
// GLI-2012 has no equations for FEV6 and FEV1/FEV6, which the primary-care
// statement reads; for those two alone a second author gives the NHANES III
// equations (Hankinson et al., Am J Respir Crit Care Med 1999) with their
// own lower limits of normal, written as LMS values with a power of 1.
class QVXPFPredictedSeed
{
public:
    static constexpr const char* AuthorName = "GLI-2012";
    static constexpr const char* NHANESAuthorName = "NHANES III";

    // Equation types of an author's equations.
    static constexpr int PredictedEquation = 0;
    static constexpr int SDEquation = 1;
    // The Box-Cox power L of the LMS method.
    static constexpr int PowerEquation = 2;
    // The first and the last age the equations cover (NHANES III: the
    // ages the paper fitted; GLI-2012's are its table's own).
    static constexpr int FirstAgeEquation = 3;
    static constexpr int LastAgeEquation = 4;

    // Race columns of the stored equations.
    enum Race
    {
        Caucasian,
        Black,
        Hispanic,
        Asian,
        RaceCount
    };

    // The variables the author serves, by their definition ids.
    static std::span<const int> VariableIds();

    // The stored text of an equation for a sex (1 male, 2 female); empty
    // for a variable the author does not serve.
    static std::string Equation(int variableId, int equationType, int sex, Race race);

    // The same for the NHANES III author: FEV6 (7) and FEV1/FEV6 (69).
    static std::span<const int> NHANESVariableIds();
    static std::string NHANESEquation(int variableId, int equationType, int sex, Race race);

    // Stores both authors with their equations, chooses them and marks their
    // variables, when the database holds no author and no choice at all:
    // a site that set up its own keeps it, and other authors stay the
    // site's to add. A "GLI-2012" author stored without power equations
    // gets them; one stored alone gets NHANES III beside it when nothing is
    // chosen for FEV6 or FEV1/FEV6; a "NHANES III" author stored without
    // the ages it covers gets them. False when a store failed.
    static bool StoreMissing(QVXDataStore& dataStore);
};
