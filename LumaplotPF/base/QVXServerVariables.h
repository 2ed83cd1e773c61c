#pragma once

#include "QVXExCalcResult.h"

#include <cstdint>

class IQVXExCalc;
class QVXVariablesCollection;

// Replaces the collection by the server's variable definitions of a type
// (255: all), each with its name, id, range, step, decimals, unit, test
// type, PD level and fixed predicted text. Stops at the first failed call
// and answers its result; what was read before it stays.
HRESULT QVXReadServerVariables(IQVXExCalc& server, int16_t variableType, QVXVariablesCollection& variables);

// The variable id a trend control's properties hold in one of their four
// slots (Variable1 .. Variable4); 0 for any other slot.
template <typename Properties> int32_t QVXSlotVariable(const Properties& properties, int slot)
{
    switch (slot)
    {
    case 0:
        return properties.Variable1;
    case 1:
        return properties.Variable2;
    case 2:
        return properties.Variable3;
    case 3:
        return properties.Variable4;
    default:
        return 0;
    }
}
