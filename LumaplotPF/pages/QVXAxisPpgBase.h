#pragma once

#include "QVXPropertyPage.h"

#include <map>
#include <vector>

class QVXStartVolumeSpin;

// What the axis pages share: the time, volume and flow settings in one
// place on every page, radios that choose which axis's settings are shown,
// and the start volume.
class QVXAxisPpgBase : public QVXPropertyPage
{
    Q_OBJECT

public:
    // Ids of the recurring widgets.
    enum : int
    {
        TimeMaxEdit = 204,
        TimeMaxSpin = 201,
        TimeLabelsEdit = 210,
        TimeLabelsSpin = 211,
        TimeGridCheck = 220,
        VolumeMaxEdit = 224,
        VolumeMaxSpin = 227,
        VolumeLabelsEdit = 225,
        VolumeLabelsSpin = 226,
        VolumeGridCheck = 230,
        ExpiratoryDownCheck = 221,
        StartVolumeEdit = 205,
        StartVolumeSpin = 318,
        StartVolumeMilliliters = 320,
        MaximumLabel = 213,
        AutoscaleLabel = 259,
        StartVolumeLabel = 319,
        // The "Labels Every:" text has no id of its own in the templates.
        LabelsEveryLabel = 1257,
        FlowLabelsEdit = 212,
        FlowLabelsSpin = 228,
        FlowGridCheck = 231,
        ExpiratoryOnlyCheck = 209,
        DrawModeEdit = 314,
    };

    // Which groups of the recurring widgets a page has.
    struct Recurring
    {
        bool timeMaxAsText = false;
        bool startVolume = false;
        bool expiratoryDown = false;
        bool flow = false;
        // The properties the time settings edit (a page without a time axis
        // gives no timeMax: then it has no time widgets), and the volume
        // inversion's caption.
        const char* timeMax = "TimeMax";
        const char* timeLabelsEvery = "TimeLabelsEvery";
        const char* timeGrid = "TimeGrid";
        const char* volumeInvertedCaption = "Expiratory Down:";
        // The page's own upper check of the volume maximum; 0: none.
        int volumeMaxCheck = 0;
    };

    // A radio and the widgets it shows; the other toggled widgets are hidden.
    struct AxisChoice
    {
        int radio;
        const char* caption;
        std::vector<int> shown;
    };

protected:
    QVXAxisPpgBase(const QString& caption, int helpContext, const Recurring& recurring,
                   std::vector<AxisChoice> choices, std::vector<QVXPageControl> ownControls,
                   std::vector<QVXPageBinding> ownBindings, QWidget* parent);

    // Checks an axis radio and shows its set.
    void ChooseAxis(int radio);
    // The widgets the axis radios show and hide.
    void SetToggled(std::vector<int> toggled) { m_toggled = std::move(toggled); }
    void SetSpinRange(int spinId, int minimum, int maximum);
    // The start volume shown from the value carried in.
    void InitStartVolume();

private:
    std::vector<AxisChoice> m_choices;
    std::vector<int> m_toggled;
    QVXStartVolumeSpin* m_startVolume = nullptr;
};
