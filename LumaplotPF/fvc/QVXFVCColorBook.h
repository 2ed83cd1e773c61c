#pragma once

#include "QVXColorRef.h"

#include <cstdint>

// The plot colours the FVC graph hands out to its efforts: the palette's
// colour bookkeeping as the effort list uses it (the graph's palette
// implements it; tests give a plain one).
class QVXFVCColorBook
{
public:
    virtual ~QVXFVCColorBook() = default;
    // The colour index for an effort of this kind: fixed for predicted, pre,
    // post and challenge, else the first free numbered colour (-1 none).
    virtual int AllocateColor(int16_t testMode) = 0;
    // Marks an index in use; false when it already was.
    virtual bool ReserveColor(int index) = 0;
    virtual void ReleaseColor(int index) = 0;
    // Every index free again.
    virtual void ClearColors() = 0;
    // The colour of an index (white outside the table).
    virtual QVXColorRef GetColor(int index) const = 0;
};
