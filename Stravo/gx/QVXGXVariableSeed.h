#pragma once

#include <span>

class QVXDataStore;

// The gas-exchange variables a fresh database starts with, so that the
// exercise screen's tables and graph have something to list and plot: the
// columns of the default layouts and the values a technician watches, each
// with the axis range a graph starts from.
class QVXGXVariableSeed
{
public:
    struct Definition
    {
        int id;
        const char* name;
        const char* unit;
        int decimals;
        double minimum;
        double maximum;
        double step;
    };

    static std::span<const Definition> Definitions();
    // Stores the definitions when the data store has no gas-exchange
    // variables yet; a site's own stay as they are. False when a store failed.
    static bool StoreMissing(QVXDataStore& dataStore);
};
