/*
 * Chooses the flow step's targets, colours and alignment strokes from fixed lists. Each public
 * function reduces the hardware type to a family and then decides by pneumotach kind and by who
 * makes the strokes, a hand or the mechanical lung. Nothing is stored, so equal arguments give
 * equal answers.
 */
#include "QVXFlowSetupTables.h"

namespace
{
enum class Family
{
    Portable, // 20, 30, 32, 49, 55, 65
    Lab,      // 57, 58, 59
    Other
};

// An unlisted type is no error: it falls into Other and gets that family's values.
Family FamilyOf(int hardwareType)
{
    switch (hardwareType)
    {
    case 20:
    case 30:
    case 32:
    case 49:
    case 55:
    case 65:
        return Family::Portable;
    case 57:
    case 58:
    case 59:
        return Family::Lab;
    default:
        return Family::Other;
    }
}
} // namespace

// The exception has to come before the switch, which would give type 32 or 65 only four strokes by
// hand. Taking the list's size gives them five.
int QVXFlowSetupTables::RateCount(int hardwareType, int kind, bool usingMechLung)
{
    // The units that carry a direct-connect pneumotach stroke all of its
    // targets by hand too: with four the step could never pass.
    if (kind == DIRECT_CONNECT && (hardwareType == 32 || hardwareType == 65))
        return int(TargetFlows(hardwareType, kind, usingMechLung).flows.size());
    switch (FamilyOf(hardwareType))
    {
    case Family::Portable:
        return usingMechLung ? 5 : 4;
    case Family::Lab:
        return usingMechLung ? 9 : 4;
    default:
        return 5;
    }
}

// Flows and colours are parallel lists, so each flow added needs a colour at the same position.
QVXFlowSetupTables::Targets QVXFlowSetupTables::TargetFlows(int hardwareType, int kind, bool usingMechLung)
{
    const Family family = FamilyOf(hardwareType);
    if (kind == DIRECT_CONNECT)
    {
        if (family == Family::Other)
            return {{0.1, 0.2, 0.3, 0.9, 3.0}, {MAGENTA, MAGENTA, NAVY, NAVY, PINK}};
        return {{0.1, 0.3, 0.5, 0.8, 3.0}, {MAGENTA, MAGENTA, NAVY, NAVY, PINK}};
    }
    switch (family)
    {
    case Family::Portable:
        if (usingMechLung)
            return {{0.2, 0.7, 1.7, 3.1, 12.0}, {MAGENTA, MAGENTA, NAVY, NAVY, PINK}};
        return {{0.2, 0.7, 1.7, 3.1}, {MAGENTA, MAGENTA, NAVY, NAVY}};
    case Family::Lab:
        if (usingMechLung)
            return {{0.2, 0.5, 0.7, 1.1, 1.8, 2.6, 3.1, 5.0, 9.0},
                    {MAGENTA, MAGENTA, MAGENTA, NAVY, NAVY, NAVY, NAVY, PINK, PINK}};
        return {{0.2, 0.7, 1.8, 3.1}, {MAGENTA, MAGENTA, NAVY, NAVY}};
    default:
        if (usingMechLung)
            return {{0.2, 0.4, 1.4, 2.2, 9.0}, {MAGENTA, MAGENTA, NAVY, NAVY, PINK}};
        return {{0.2, 0.4, 1.4, 2.2, 4.0}, {MAGENTA, MAGENTA, NAVY, NAVY, PINK}};
    }
}

// Any kind other than DIRECT_CONNECT takes the second branch. Type 57 with the lung then gets
// targets 2.75 and 9.0, and by hand 2.0 alone.
QVXFlowSetupTables::Alignment QVXFlowSetupTables::AlignmentTargets(int hardwareType, int kind,
                                                                   bool usingMechLung)
{
    const Family family = FamilyOf(hardwareType);
    Alignment alignment;
    double first = 0.0;
    double second = 0.0;
    if (kind == DIRECT_CONNECT)
    {
        first = family == Family::Other ? 0.75 : (usingMechLung ? 0.75 : 0.5);
        second = 3.0;
        alignment.rangeA = 7.0;
        alignment.rangeB = 4.0;
        alignment.axisFlow = 0.1;
    }
    else
    {
        if (family == Family::Other)
            first = 3.5;
        else
            first = usingMechLung ? 2.75 : 2.0;
        // Only the portable family goes up to 12; Lab and Other share 9.
        second = family == Family::Portable ? 12.0 : 9.0;
        alignment.rangeA = 8.0;
        alignment.rangeB = 5.0;
        alignment.axisFlow = 0.2;
    }
    // The second target is worked out in either case but dropped for strokes by hand.
    alignment.targets = usingMechLung ? std::vector<double>{first, second} : std::vector<double>{first};
    return alignment;
}
