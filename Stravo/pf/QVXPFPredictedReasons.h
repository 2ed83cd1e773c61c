#pragma once

#include "QVXPFDataType.h"
#include "QVXPFTestType.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class QVXDataStore;
class QVXPatient;
class QVXStravoRegistry;
class QVXVisit;

// Why a visit holds no predicted value of a variable, in the words of the
// predicted-value calculator for the visit's patient (an age outside the
// table or the author's equations, a value the equation could not give).
// Every screen and report that shows a predicted value, or a value read
// against one, marks a missing one the same way and gives this reason; a
// variable without a chosen equation has no reason and stays blank.
class QVXPFPredictedReasons
{
public:
    // The text a cell shows for a missing predicted value and for the
    // values read against it.
    static const char* const Mark;

    // Computes the reasons for the patient's visit with the chosen
    // equations, as the visit's predicted values are computed. Without a
    // data store, settings, patient or visit there are none.
    void Compute(const QVXDataStore* dataStore, const QVXStravoRegistry* settings, const QVXPatient* patient,
                 const QVXVisit* visit);
    void Clear() { m_reasons.clear(); }

    // The reason of the variable's predicted value in the test; empty when
    // the calculator gave none.
    std::string Reason(PF_TEST_TYPE test, int variableId) const;
    // The reason a cell of the data type shows the mark: the predicted
    // value is missing and the calculator says why, for the predicted value
    // itself and for every value read against it. Empty otherwise.
    std::string MissingReason(QVXVisit& visit, PF_TEST_TYPE test, int variableId, double limitFactor,
                              PF_DATA_TYPE type) const;
    // The age in whole years the visit's predicted values are computed at
    // (their age band too): the exact age at the visit, rounded.
    static double WholeAge(const QVXPatient& patient, const QVXVisit& visit);
    // The note under a table for one reason: the mark, then the reason.
    static std::string Note(const std::string& reason);
    // Adds a reason to a list of notes unless it is there already.
    static void AddOnce(std::vector<std::string>& reasons, const std::string& reason);

private:
    std::map<std::pair<int, int>, std::string> m_reasons;
};
