/*
 * Sets the load order of a protocol's stages, refuses repeated labels and compares two stage lists
 * by position.
 */
#include "QVXPFProtocolStagesCollection.h"

namespace
{
// Loads order the stages by their index.
constexpr int32_t StageIndexSortCriteria = 10;
} // namespace

QVXPFProtocolStagesCollection::QVXPFProtocolStagesCollection()
    : QVXCollectionOf("PF protocal stage", StageIndexSortCriteria)
{
}

// The comparison is exact, so "Dose 1" and "dose 1" may stand together while a second "Dose 1" is
// refused.
bool QVXPFProtocolStagesCollection::ValidateCollection(QVXValidationError& error) const
{
    return RefuseFirstLaterDuplicate(error, DuplicateLabel,
                                     [](const QVXPFProtocolStage& first, const QVXPFProtocolStage& later)
                                     { return first.GetLabel() == later.GetLabel(); });
}

bool QVXPFProtocolStagesCollection::IsSameContent(const QVXPFProtocolStagesCollection& other) const
{
    const auto& stages = GetItems();
    const auto& otherStages = other.GetItems();
    // Must come before the loop, which uses this list's positions to index the other one.
    if (stages.size() != otherStages.size())
        return false;
    for (size_t index = 0; index < stages.size(); ++index)
    {
        // Position matters: the same two stages in swapped order count as different content. Two
        // empty lists are equal.
        if (!stages[index].IsSameContent(otherStages[index]))
            return false;
    }
    return true;
}
