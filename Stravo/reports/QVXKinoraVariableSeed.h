#pragma once

#include <span>

class QVXDataStore;

// The Kinora variables a fresh database starts with, so that the Kinora
// reports and the trend graph can name the values they show: the results
// of the Kinora calculations by their ids, with the names the summary
// report prints and their units.
class QVXKinoraVariableSeed
{
public:
    struct Definition
    {
        int id;
        const char* name;
        const char* unit;
    };

    static std::span<const Definition> Definitions();
    // Stores the definitions when the data store has no Kinora variables
    // yet; a site's own stay as they are. False when a store failed.
    static bool StoreMissing(QVXDataStore& dataStore);
};
