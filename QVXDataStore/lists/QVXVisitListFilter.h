#pragma once

#include "QVXOleDateTime.h"

#include <cstdint>
#include <string>

// What the visit lists for reports and review choose their visits by. Each
// criterion left at its default chooses nothing away; the visits left are
// those that meet every criterion set. The data store binds the values into
// a statement of its own: no text given here becomes SQL.
struct QVXVisitListFilter
{
    // The patient's names compare without regard to letter case; the
    // identification number exactly.
    std::string patientLastName;
    std::string patientFirstName;
    std::string patientIDNum;
    // Visits from this moment on, both included; a date-time that is not
    // valid sets no bound.
    QVXOleDateTime visitFrom;
    QVXOleDateTime visitTo;
    // Above 0: only visits of this review status.
    int32_t reviewStatusID = 0;
    // Staff and site keys (GUID texts, letter case aside). A physician is
    // any of a visit's three doctors.
    std::string technicianGUID;
    std::string physicianGUID;
    std::string siteGUID;
};
