#pragma once

#include "QVXColorRef.h"

#include <vector>

// A colour grid the gas-exchange property pages pop up: its two dimensions
// and its colours in order.
struct QVXColorWellTable
{
    int columns = 0;
    int rows = 0;
    std::vector<QVXColorRef> colours;
};

// The gas-exchange control module. Unlike the pulmonary-function module it
// keeps no settings of its own: its controls have no shared colour table
// and nothing is read from the settings store when it starts.
class QVXLumaplotGXApp
{
public:
    // Property-exchange version of the module's controls (1.12).
    static constexpr int VersionMajor = 1;
    static constexpr int VersionMinor = 12;

    static QVXLumaplotGXApp& Instance();

    // The area colours of the exercise zones (eight cells).
    static const QVXColorWellTable& AreaColorPopupWell();
    // The graph background colours (three cells).
    static const QVXColorWellTable& BackgroundColorPopupWell();
    // The colours of plotted variables on the axis pages (fourteen cells).
    static const QVXColorWellTable& PlotColorPopupWell();

private:
    QVXLumaplotGXApp() = default;
};
