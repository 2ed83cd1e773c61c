#pragma once

#include "QVXColorRef.h"

// The module's twenty plot colours as the Colors page edits them: index 0
// pre, 1 challenge, 2 post, 3..19 the numbered colours 1..17. The module's
// settings object stands behind it.
class IQVXPlotColorSettings
{
public:
    static constexpr int ColorCount = 20;

    virtual ~IQVXPlotColorSettings() = default;
    // Reads the colours from the settings store.
    virtual void Load() = 0;
    // Writes them; false when they were never loaded.
    virtual bool Store() = 0;
    virtual QVXColorRef GetColor(int index) const = 0;
    virtual void SetColor(int index, QVXColorRef color) = 0;
};
