#pragma once

#include "QVXCollectionOf.h"
#include "QVXPFProtocolStage.h"

// The stages of one protocol in stage order; the owner key is the
// protocol's key.
class QVXPFProtocolStagesCollection : public QVXCollectionOf<QVXPFProtocolStage>
{
public:
    // Validation error code: two stages carry the same label.
    static constexpr int32_t DuplicateLabel = 5;

    QVXPFProtocolStagesCollection();

    // Stage labels must differ (letter case counts); the later stage of the
    // first equal pair is the failing item.
    bool ValidateCollection(QVXValidationError& error) const override;

    // The same number of stages, and the stages at equal positions have the
    // same content.
    bool IsSameContent(const QVXPFProtocolStagesCollection& other) const;
};
