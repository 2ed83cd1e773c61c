#pragma once

#include "QVXPFTestType.h"

#include <span>

class QVXDataStore;

// The variable definitions a fresh database starts with for the tests
// whose screens list values in a grid: the FVC, MVV, SVC and strap results, by the ids
// the efforts keep them under and the names of their result columns; and the
// Kinora results the exercise reports and their trend name.
class QVXPFVariableSeed
{
public:
    struct Definition
    {
        int id;
        const char* name;
        const char* unit;
        int decimals;
        bool ratio;
    };

    // The definitions of a test; empty for a test without seeded ones.
    static std::span<const Definition> Definitions(PF_TEST_TYPE testType);
    // Stores the definitions of every seeded test that has none in the
    // data store yet, so that a site's own definitions stay as they are.
    // False when a store failed.
    static bool StoreMissing(QVXDataStore& dataStore);
};
