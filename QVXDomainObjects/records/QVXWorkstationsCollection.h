#pragma once

#include "QVXCollectionOf.h"
#include "QVXWorkstation.h"

#include <cstdint>

// The workstations of a site. Two active workstations, or two inactive
// ones, may not share a name; an active and an inactive one may.
class QVXWorkstationsCollection : public QVXCollectionOf<QVXWorkstation>
{
public:
    // Validation code of a second workstation with a name already taken.
    static constexpr int32_t DuplicateName = 4;

    QVXWorkstationsCollection() : QVXCollectionOf("workstation") {}

    // The first later item whose name (case-sensitive) and inactive flag
    // equal those of an earlier one sets the item index to itself and code 4.
    bool ValidateCollection(QVXValidationError& error) const override;
};
