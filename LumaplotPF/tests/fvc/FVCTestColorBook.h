#pragma once

#include "QVXFVCColorBook.h"

#include <array>

// Colour bookkeeping as the graph palette keeps it: predicted, pre, post
// and challenge have fixed shared indexes, other efforts take the first
// free numbered colour 6..22.
class FVCTestColorBook : public QVXFVCColorBook
{
public:
    int AllocateColor(int16_t testMode) override
    {
        switch (testMode)
        {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return 3;
        case 4:
            return 2;
        default:
            break;
        }
        for (int index = 6; index <= 22; ++index)
            if (!inUse[size_t(index)])
            {
                inUse[size_t(index)] = true;
                return index;
            }
        return -1;
    }
    bool ReserveColor(int index) override
    {
        if (index < 0 || index > 22 || inUse[size_t(index)])
            return false;
        inUse[size_t(index)] = true;
        return true;
    }
    void ReleaseColor(int index) override
    {
        if (index >= 0 && index <= 22)
            inUse[size_t(index)] = false;
    }
    void ClearColors() override { inUse.fill(false); }
    QVXColorRef GetColor(int index) const override
    {
        return index < 0 || index > 22 ? 0xFFFFFF : QVXColorRef(0x010000 * index + 0x20);
    }

    std::array<bool, 23> inUse{};
};
