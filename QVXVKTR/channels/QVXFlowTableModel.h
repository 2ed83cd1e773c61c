#pragma once

#include "QVXChanModel.h"

// The built-in response of a gas analyzer, 321 points over 0 .. 16 in steps
// of 0.05, its curve chosen by hardware type; other types map every x to
// itself.
class QVXFlowTableModel : public QVXChanModel
{
public:
    static constexpr int POINT_COUNT = 321;

    explicit QVXFlowTableModel(int hwType);
};
