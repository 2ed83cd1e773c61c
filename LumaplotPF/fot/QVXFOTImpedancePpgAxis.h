/*
 * Declares a property page that addresses its controls by the ids in the enum; ChooseAxis takes
 * one of the three radio ids, and InitPage is the hook it overrides from QVXPropertyPage.
 */
#pragma once

#include "QVXPropertyPage.h"

// The impedance graph's frequency, resistance and reactance axes; radios
// choose which axis's settings are shown.
class QVXFOTImpedancePpgAxis : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 7;
    // The ids do not run on without gaps (391 and 393 are left out), so they are given explicit
    // values.
    enum : int
    {
        FrequencyRadio = 375,
        ResistanceRadio = 376,
        ReactanceRadio = 377,
        FreqGridCheck = 378,
        ResistanceGridCheck = 379,
        FreqLabelsEdit = 380,
        FreqLabelsSpin = 381,
        ResistanceLabelsEdit = 382,
        ResistanceLabelsSpin = 383,
        AutoScaleResistanceCheck = 384,
        AutoScaleReactanceCheck = 385,
        ResistanceMaxEdit = 386,
        ResistanceMaxSpin = 387,
        ReactanceMaxEdit = 388,
        ReactanceMaxSpin = 389,
        ReactanceLabelsEdit = 390,
        ReactanceLabelsSpin = 392,
        ResistanceMinEdit = 394,
        ReactanceMinEdit = 395,
        ResistanceMinSpin = 396,
        ReactanceMinSpin = 397,
        // The same value as in QVXFOTPpgAxis: the enums are scoped to their classes, so the two
        // names do not clash.
        NoPropertiesLabel = 275,
        MaxLabel = 1401,
        MinLabel = 1402,
        LabelsEveryLabel = 1403,
    };
    explicit QVXFOTImpedancePpgAxis(QWidget* parent = nullptr);

    // Shows the settings of one axis's radio.
    void ChooseAxis(int radio);

protected:
    void InitPage() override;
};
