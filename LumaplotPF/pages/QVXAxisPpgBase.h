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
        // The same for the time maximum.
        int timeMaxCheck = 0;
        // The volume settings; a page of a graph without a volume axis leaves them out.
        bool volume = true;
    };

    // A radio and the widgets it shows; the other toggled widgets are hidden.
    struct AxisChoice
    {
        int radio;
        const char* caption;
        std::vector<int> shown;
    };

    // An axis of a page's own whose limit, labels and grid sit where the
    // time axis's do; a zero id (null property) leaves that widget out.
    struct OwnAxis
    {
        int radio;
        const char* caption;
        int limitEdit;
        int limitSpin;
        const char* limitProperty;
        int labelsEdit = 0;
        int labelsSpin = 0;
        const char* labelsProperty = nullptr;
        int gridCheck = 0;
        const char* gridProperty = nullptr;
        bool autoscale = true;
    };

    // Radios, widgets and bindings of a page's axes.
    struct Axes
    {
        std::vector<AxisChoice> choices;
        std::vector<QVXPageControl> controls;
        std::vector<QVXPageBinding> bindings;

        void Append(Axes more);
    };

    static Axes AxesOf(const std::vector<OwnAxis>& own);
    // The axes of a graph drawn live against volume: time, volume with its
    // start volume and "(0 = auto)" text, then the page's own axes.
    static Axes LiveVolumeAxes(int timeRadio, int volumeRadio, int startVolumeAutoLabel,
                               const std::vector<OwnAxis>& own);

protected:
    QVXAxisPpgBase(const QString& caption, int helpContext, const Recurring& recurring,
                   std::vector<AxisChoice> choices, std::vector<QVXPageControl> ownControls,
                   std::vector<QVXPageBinding> ownBindings, QWidget* parent);
    // Every widget an axis radio shows is toggled.
    QVXAxisPpgBase(const QString& caption, int helpContext, const Recurring& recurring, Axes axes,
                   QWidget* parent);

    // Checks an axis radio and shows its set.
    void ChooseAxis(int radio);
    // The widgets the axis radios show and hide.
    void SetToggled(std::vector<int> toggled) { m_toggled = std::move(toggled); }
    void SetSpinRange(int spinId, int minimum, int maximum);
    void SetSpinStep(int spinId, int step);
    // The time axis up to timeMax and the volume axis up to 10 L.
    void SetTimeAndVolumeRanges(int timeMax);
    // The start volume shown from the value carried in.
    void InitStartVolume();

private:
    std::vector<AxisChoice> m_choices;
    std::vector<int> m_toggled;
    QVXStartVolumeSpin* m_startVolume = nullptr;
};
