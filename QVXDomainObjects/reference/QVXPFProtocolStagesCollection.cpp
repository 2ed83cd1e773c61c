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

bool QVXPFProtocolStagesCollection::ValidateCollection(QVXValidationError& error) const
{
    const auto& stages = GetItems();
    for (size_t first = 0; first < stages.size(); ++first)
    {
        for (size_t second = first + 1; second < stages.size(); ++second)
        {
            if (stages[first].GetLabel() == stages[second].GetLabel())
            {
                error.errorCode = DuplicateLabel;
                error.itemIndex = static_cast<int32_t>(second);
                return false;
            }
        }
    }
    return true;
}

bool QVXPFProtocolStagesCollection::IsSameContent(const QVXPFProtocolStagesCollection& other) const
{
    const auto& stages = GetItems();
    const auto& otherStages = other.GetItems();
    if (stages.size() != otherStages.size())
        return false;
    for (size_t index = 0; index < stages.size(); ++index)
    {
        if (!stages[index].IsSameContent(otherStages[index]))
            return false;
    }
    return true;
}
