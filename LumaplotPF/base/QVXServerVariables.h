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
