#pragma once

#include "QVXChart.h"
#include "QVXStrapTGVEffort.h"
#include "QVXVTKChartWnd.h"

#include <QPointer>
#include <QRect>

#include <array>
#include <memory>
#include <string>

class QVXStravoRegistry;
class QVXStrapSourceData;
class QWidget;

// A chart of the data behind one strap TGV effort, for judging its three
// models: view 0 the strap signals and the measured volume of the whole
// run (scrolled in a ten-second window); views 1, 3, 5 each model's volume
// estimate against mouth pressure while the shutter was closed; views 2,
// 4, 6 each model's candidates with the correlation of its fit, or its
// volume error over the tidal fit window. The data are built once, for the
// first effort shown; views only change which sets show, the axes and the
// caption.
class QVXStrapDataWindow
{
public:
    static constexpr int VIEW_COUNT = 7;
    static constexpr int DATA_SETS = 16;
    static constexpr int DATA2_SETS = 13;
    static constexpr double WINDOW_SECONDS = 10.0;
    // The candidate grid: CANDIDATE_STEPS volumes CANDIDATE_STEP apart.
    static constexpr int CANDIDATE_STEPS = 160;
    static constexpr double CANDIDATE_STEP = -0.005;
    // Empty ranges keep these ends.
    static constexpr double RANGE_MIN_START = 1000.0;
    static constexpr double RANGE_MAX_START = -1000.0;

    struct Range
    {
        double min = RANGE_MIN_START;
        double max = RANGE_MAX_START;
        void Take(double value);
    };
    // What a view shows on its three axes.
    struct ViewRanges
    {
        Range x;
        Range y;
        Range y2;
    };

    explicit QVXStrapDataWindow(const QVXStravoRegistry* settings = nullptr);
    virtual ~QVXStrapDataWindow();
    QVXStrapDataWindow(const QVXStrapDataWindow&) = delete;
    QVXStrapDataWindow& operator=(const QVXStrapDataWindow&) = delete;

    // The chart's window inside the parent, empty until an effort is shown.
    bool Create(QWidget* parent);
    void SetPosition(const QRect& rectangle);
    // Builds the data of the effort the first time, then shows the view.
    void ShowEffort(const QVXStrapTGVEffort* effort);
    void NextView();
    void PreviousView();
    // The time window ends at the end of the run.
    void ScrollToEnd();
    // The X axis of view 0 shows the time window.
    void ApplyTimeWindow();
    void SetTimeWindow(double start, double end);

    // The caption's height: whichever end of the range is farther from 0
    // (the maximum when both are as far).
    static double CaptionY(const Range& y);
    // nStrapDataWindowModel's effort model: 3 High, 2 Med, else Low.
    static int ChosenModel(int setting);

    int GetView() const { return m_view; }
    bool IsBuilt() const { return m_built; }
    double GetTotalTime() const { return m_totalTime; }
    double GetWindowLength() const { return m_windowLength; }
    double GetWindowStart() const { return m_windowStart; }
    double GetWindowEnd() const { return m_windowEnd; }
    // Model 1, 2, 3 (the effort's Low, Med, High).
    const QVXStrapTGVEffort::STRAP_MODEL_RESULT& GetResult(int model) const;
    // The axes and caption of the view last shown.
    const ViewRanges& GetShownRanges() const { return m_shown; }
    const std::string& GetCaption() const { return m_captionText; }
    double GetCaptionX() const { return m_captionX; }
    double GetCaptionY() const { return m_captionY; }
    QVXChart& Chart() { return m_chart; }
    const QVXChartData& Data(int group) const { return group == 2 ? *m_data2 : *m_data; }
    QWidget* Window() const;

private:
    void Build(const QVXStrapTGVEffort& effort);
    void BuildRawRun(const QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace, int S, int E);
    void BuildShutterSegment(const QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace, int S, int E);
    void BuildCandidates(const QVXStrapTGVEffort& effort);
    void BuildTidalWindow(const QVXStrapTGVEffort& effort, const QVXStrapSourceData& trace, int A, int B);
    void BuildLines(const QVXStrapSourceData& trace, int S, int E, int A, int B);
    // The three models' smoothed estimates over first .. end - 1, from the
    // smoothed strap changes since first.
    std::array<std::vector<double>, 3> SmoothedEstimates(const QVXStrapTGVEffort& effort,
                                                         const QVXStrapSourceData& trace, int first,
                                                         int end) const;
    void ShowView();
    ViewRanges RangesOfView() const;
    void ShowSets() const;
    int SettingShowVolError() const;
    int SettingModel() const;

    const QVXStravoRegistry* m_settings;
    std::array<QVXStrapTGVEffort::STRAP_MODEL_RESULT, 3> m_results{};
    QVXChart m_chart;
    QVXChartDataPtr m_data;
    QVXChartDataPtr m_data2;
    int m_caption = -1;
    // Owned by its parent widget, which may go first.
    QPointer<QVXVTKChartWnd> m_window;
    int m_view = 0;
    bool m_built = false;

    // Ranges of the lists, kept once built.
    Range m_strapY;
    Range m_volumeY;
    Range m_closedX{0.0, RANGE_MAX_START};
    std::array<Range, 3> m_shutterY;
    Range m_pressureY;
    std::array<Range, 3> m_candidateX;
    std::array<Range, 3> m_candidateY;
    Range m_tidalX;
    std::array<Range, 3> m_tidalY;
    double m_totalTime = RANGE_MAX_START;
    double m_windowLength = WINDOW_SECONDS;
    double m_windowStart = 0.0;
    double m_windowEnd = WINDOW_SECONDS;

    ViewRanges m_shown;
    std::string m_captionText;
    double m_captionX = 0.0;
    double m_captionY = 0.0;
};
