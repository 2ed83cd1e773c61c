#pragma once

#include "QVXCollectionOf.h"
#include "QVXExProtocolStage.h"

// The stages of one exercise protocol, in running order.
class QVXExProtocolStagesCollection : public QVXCollectionOf<QVXExProtocolStage>
{
public:
    QVXExProtocolStagesCollection() : QVXCollectionOf("ExProtocol stage", 15) {}

    // Nothing beyond the stages' own checks.
    bool ValidateCollection(QVXValidationError&) const override { return true; }
};
