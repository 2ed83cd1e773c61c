/*
 * Fills a protocol stage's best-of effort with the means of a contiguous range of variable ids,
 * then lets that effort work out its cross-test values.
 */
#include "QVXFOTEffortsCollection.h"

#include <numeric>
#include <vector>

void QVXFOTEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                                        QVXVisit* visit)
{
    constexpr int lastId = QVXFOTEffort::FirstCoherenceId + QVXFOTEffort::PointsPerSeries - 1;
    // Both ends belong to the range, hence the + 1.
    std::vector<int> variableIds(static_cast<size_t>(lastId - QVXFOTEffort::FirstIndexId + 1));
    std::iota(variableIds.begin(), variableIds.end(), QVXFOTEffort::FirstIndexId);
    int rpLpIndex = -1;
    artificialIndex = SetStageMeanValues(variableIds, stage, rpLpIndex, 0);
    // A negative index is no position in the collection, so nothing is computed.
    if (artificialIndex >= 0)
        GetItemAs(artificialIndex)->ComputeCrossTestVariables(visit);
}
