#pragma once

#include "QVXPropertyPage.h"

#include <initializer_list>

// The body-box graph's flow, mouth-pressure and box-pressure axes: a radio
// chooses which axis's settings are shown.
class QVXPlethPpgAxis : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 8;
    enum : int
    {
        FlowRadio = 219,
        MouthPressureRadio = 259,
        BoxPressureRadio = 260,
        ShowMouthPressureCheck = 261,
        ShowBoxPressureCheck = 262,
        ShowFlowCheck = 263,
        FlowMaxEdit = 264,
        FlowMaxSpin = 265,
        OpenBoxMaxSpin = 266,
        OpenBoxMaxEdit = 267,
        MouthPressureMaxEdit = 268,
        MouthPressureMaxSpin = 269,
        ClosedBoxMaxEdit = 271,
        ClosedBoxMaxSpin = 272,
        // Texts without ids of their own in the templates.
        MaximumLabel = 1300,
        FlowShowLabel = 1301,
        MouthPressureShowLabel = 1302,
        BoxPressureShowLabel = 1303,
        OpenBoxMaxLabel = 1304,
        ClosedBoxMaxLabel = 1305,
    };

    explicit QVXPlethPpgAxis(QWidget* parent = nullptr);

    // Checks an axis radio and shows only that axis's settings.
    void ChooseAxis(int radio);

protected:
    void InitPage() override;

private:
    void SetSpin(int spinId, int minimum, int maximum, int step);
};
