#pragma once

#include "QVXPropertyPage.h"

// The dose-response trend's axes in one dialog: "X" shows the X axis type
// (time, CDU, dosage) with the controls of that type, "Y" the Y axis type
// (absolute, % baseline) with its controls.
class QVXBRPTrendPpgAxis : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 15;
    enum : int
    {
        XButton = 232,
        YButton = 233,
        XTimeGridCheck = 235,
        YPercentGridCheck = 236,
        YAbsoluteGridCheck = 237,
        YLabelsSpin = 238,
        YLabelsEdit = 239,
        XLabelsEdit = 241,
        XCDUGridCheck = 242,
        XLabelsSpin = 243,
        TimeRadio = 245,
        CDURadio = 246,
        AbsoluteRadio = 247,
        PercentRadio = 248,
        DosageRadio = 249,
        XDosageGridCheck = 250,
        LabelsEveryLabel = 255,
        AutoLabelNote = 266,
        SuppressScaleCheck = 296,
        LogCheck = 341,
    };
    explicit QVXBRPTrendPpgAxis(QWidget* parent = nullptr);

    void ShowXView();
    void ShowYView();

protected:
    void InitPage() override;

private:
    void ShowXTypeControls();
    void ShowYTypeControls();
};
