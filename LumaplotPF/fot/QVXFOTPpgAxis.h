#pragma once

#include "QVXPropertyPage.h"

class QVXStartVolumeSpin;

// The coherence graph's Axis page. Of the settings it offers the graph
// keeps only the grids and label steps (which its drawing does not read);
// the maxima, the volume inversion and the start volume reach no property.
class QVXFOTPpgAxis : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContextId = 7;
    enum : int
    {
        FrequencyRadio = 218,
        CoherenceRadio = 223,
        TotalVolumeRadio = 274,
        FrequencyMaxEdit = 204,
        FrequencyMaxSpin = 201,
        FrequencyLabelsEdit = 210,
        FrequencyLabelsSpin = 211,
        FrequencyGridCheck = 220,
        CoherenceMaxEdit = 224,
        CoherenceMaxSpin = 227,
        CoherenceLabelsEdit = 225,
        CoherenceLabelsSpin = 226,
        CoherenceGridCheck = 230,
        ExpiratoryDownCheck = 221,
        StartVolumeEdit = 205,
        StartVolumeSpin = 318,
        StartVolumeMilliliters = 320,
        NoPropertiesLabel = 275,
        MaximumLabel = 1411,
        AutoscaleLabel = 1412,
        LabelsEveryLabel = 1413,
        StartVolumeLabel = 1414,
        StartVolumeAutoLabel = 1415,
    };
    explicit QVXFOTPpgAxis(QWidget* parent = nullptr);

    void ChooseAxis(int radio);

protected:
    void InitPage() override;

private:
    QVXStartVolumeSpin* m_startVolume = nullptr;
};
