#pragma once

#include "QVXFVCEffort.h"
#include "QVXOleDateTime.h"
#include "QVXPatient.h"
#include "QVXSyntheticManoeuvres.h"
#include "QVXVisit.h"

#include <vector>

// What the FVC effort tests share: the program-wide options set for one
// test, efforts holding sampled manoeuvres, and visits of a given age.
namespace fvctests
{
// Sets the program-wide FVC options for one test and puts their initial
// values back afterwards.
class FVCOptions
{
public:
    explicit FVCOptions(bool acceptabilityCheck, bool extraCheck = false, bool newCodes = true,
                        bool bestFVCForFlows = false)
    {
        QVXFVCEffort::SetATSAcceptabilityCheck(acceptabilityCheck);
        QVXFVCEffort::SetATSExtraCheck(extraCheck);
        QVXFVCEffort::SetUseNewATSCodes(newCodes);
        QVXFVCEffort::SetUseBestFVCForFlows(bestFVCForFlows);
    }
    ~FVCOptions()
    {
        QVXFVCEffort::SetATSAcceptabilityCheck(false);
        QVXFVCEffort::SetATSExtraCheck(false);
        QVXFVCEffort::SetUseNewATSCodes(true);
        QVXFVCEffort::SetUseBestFVCForFlows(false);
    }
    FVCOptions(const FVCOptions&) = delete;
    FVCOptions& operator=(const FVCOptions&) = delete;
};

// An effort holding the sampled traces, as the acquisition hands it over.
inline QVXFVCEffort EffortOf(const std::vector<synthetic::TracePoint>& expiration,
                             const std::vector<synthetic::TracePoint>& inspiration = {},
                             const std::vector<synthetic::TracePoint>& tidal = {})
{
    QVXFVCEffort effort;
    synthetic::AddPoints(effort.GetFVLExpiratorySourceData(), expiration);
    synthetic::AddPoints(effort.GetFVLInspiratorySourceData(), inspiration);
    synthetic::AddPoints(effort.GetFVLTidalSourceData(), tidal);
    return effort;
}

// Points given as (time, volume, flow) triples.
inline std::vector<synthetic::TracePoint> Points(std::initializer_list<synthetic::TracePoint> points)
{
    return std::vector<synthetic::TracePoint>(points);
}

// A patient born on the first of January of the year, seen on 1 June 2024:
// whole years of age as the visit counts them.
struct PatientVisit
{
    explicit PatientVisit(int birthYear)
    {
        patient.SetBirthday(QVXOleDateTime(birthYear, 1, 1, 0, 0, 0));
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2024, 6, 1, 9, 0, 0));
    }
    PatientVisit(const PatientVisit&) = delete;
    PatientVisit& operator=(const PatientVisit&) = delete;

    QVXPatient patient;
    QVXVisit visit;
};
} // namespace fvctests
