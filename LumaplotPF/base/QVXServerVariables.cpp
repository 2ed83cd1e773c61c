/*
 * Fills a collection with variable definitions fetched one by one from the server, asking for the
 * count first and then for each index below it. The last call's result steers the loop and is also
 * the return value.
 */
#include "QVXServerVariables.h"

#include "IQVXExCalc.h"
#include "QVXVariablesCollection.h"

#include <string>

HRESULT QVXReadServerVariables(IQVXExCalc& server, int16_t variableType, QVXVariablesCollection& variables)
{
    variables.Clear();
    int32_t count = 0;
    HRESULT result = server.GetVariableCount(variableType, &count);
    // A failed count call ends the loop before its first pass, leaving the collection empty.
    for (int32_t index = 0; SUCCEEDED(result) && index < count; ++index)
    {
        std::string name, unit, fixedPredicted;
        int32_t id = 0, testType = 0, level = 0, ratio = 0;
        double minimum = 0.0, maximum = 0.0, step = 0.0;
        int16_t decimals = 0, graphDecimals = 0;
        // The ratio is received because the call delivers it, but it is not kept.
        result = server.GetVariable(index, variableType, &name, &id, &minimum, &maximum, &step, &decimals,
                                    &graphDecimals, &unit, &testType, &level, &fixedPredicted, &ratio);
        if (FAILED(result))
            break;
        QVXVariable variable;
        variable.SetUserName(name);
        variable.SetUnit(unit);
        variable.SetFixedPred(fixedPredicted);
        variable.SetPDLevel(level);
        variable.SetVariableId(id);
        // Narrowed to a byte, so only 0 to 255 survive unchanged.
        variable.SetDecimals(uint8_t(decimals));
        variable.SetGraphDecimals(uint8_t(graphDecimals));
        variable.SetTestType(testType);
        variable.SetMinimum(minimum);
        variable.SetMaximum(maximum);
        variable.SetStep(step);
        variables.Append(variable);
    }
    return result;
}
