#pragma once

#include "QVXChart.h"
#include "QVXChartData.h"
#include "QVXChartLiveCanvas.h"
#include "QVXTesterGraphState.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KTRTesterRegistry;
class QVXTextTable;
class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;

// The bench tester's strip chart: up to eight channels of the sample table
// against time on two Y axes, with scrolling, zoom per axis, channel
// buttons with value readouts and a cursor over recorded data. It reads the
// table and never owns samples; new rows are drawn by the chart layer's
// live append.
class QVXTesterGraph : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PensPerAxis = 4;
    static constexpr int PenCount = 8;
    // Points loaded per set for a full redraw; longer windows are thinned.
    static constexpr int MaximumDrawnPoints = 4000;

    explicit QVXTesterGraph(QWidget* parent = nullptr);
    ~QVXTesterGraph() override;

    bool Create(KTRTesterRegistry* settings, int minutes, int sampleRate, QVXTextTable* table);
    void AppendRows(int firstRow, int rowCount);
    void Clear();
    void Refresh();
    void ApplySettings();
    void StoreSettings();
    bool SetCursorMode(bool on);
    void CentreAxis(int axis, double value);
    std::string FormatSettingsLine() const { return m_state.FormatSettingsLine(); }
    int ReadSettingsLine(const std::string& text) { return m_state.ReadSettingsLine(text); }
    // The properties dialog (a double click on the chart): colours and the
    // axes' full ranges.
    void ShowProperties();
    // Draws the chart in print colours into the rectangle.
    void Print(QPainter& painter, const QRectF& target);
    // The time axis's labels for a visible window: whole steps of seconds
    // or minutes, written "%H:%M:%S" from an hour on, "%M:%S" from a
    // minute on, else "%S".
    static std::vector<std::pair<double, std::string>> TimeLabels(double left, double right);
    // Takes a new buffer length (after the tests change it).
    void SetBufferMinutes(int minutes);

    const QVXTesterGraphState& State() const { return m_state; }
    QVXChart& Chart() { return m_chart; }
    QWidget& ChartView() const { return *m_view; }
    QVXColorRef Color(int index) const { return m_colors[index]; }
    QPushButton* ChannelButton(int pen) const { return m_channelButtons[size_t(pen)]; }
    QLabel* Readout(int pen) const { return m_readouts[size_t(pen)]; }
    QPushButton* TimeZoomIn() const { return m_timeZoomIn; }
    QCheckBox* LockBox() const { return m_lockBox; }
    QScrollBar* TimeBar() const { return m_timeBar; }
    QPushButton* TimeZoomOut() const { return m_timeZoomOut; }
    int TraceCount(int axis) const { return m_traceCount[size_t(axis)]; }
    const QVXChartLiveCanvas& LiveCanvas() const { return m_canvas; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void LayoutControls();
    void ApplyTimeZoom(bool reset);
    void UpdateTimeAxis();
    void UpdateAxisLimits();
    void ReloadAllRows();
    void RebuildLabels();
    void ShowReadouts(double timeSeconds);
    void PlaceCursor(double timeSeconds);
    double LastValidTime() const;
    void ApplyColors(bool print);
    void Redraw();
    void OnTimeScroll(int action);
    void OnAxisScroll(int axis, int action);
    void OnAxisZoom(int axis, int step);
    void OnChannelButton(int pen);

    KTRTesterRegistry* m_settings = nullptr;
    QVXTextTable* m_table = nullptr;
    int m_sampleRate = 100;
    QVXTesterGraphState m_state;
    bool m_lock = false;
    bool m_timeGrid = false;
    bool m_yGrid = false;
    bool m_cursorMode = false;
    bool m_tracking = false;
    double m_cursorTime = 0.0;
    std::array<int, 2> m_traceCount{};
    std::array<QVXChartStyle, PenCount> m_screenStyles;
    std::array<QVXChartStyle, PenCount> m_printStyles;
    // Screen foreground and background, print foreground and background.
    QVXColorRef m_colors[4] = {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF};

    QVXChart m_chart;
    QVXChartDataPtr m_data[2];
    QVXChartLiveCanvas m_canvas{m_chart};
    QWidget* m_view = nullptr;
    std::array<QPushButton*, PenCount> m_channelButtons{};
    std::array<QLabel*, PenCount> m_readouts{};
    QScrollBar* m_timeBar = nullptr;
    QScrollBar* m_axisBars[2] = {nullptr, nullptr};
    QPushButton* m_timeZoomIn = nullptr;
    QPushButton* m_timeZoomOut = nullptr;
    QPushButton* m_axisZoomIn[2] = {nullptr, nullptr};
    QPushButton* m_axisZoomOut[2] = {nullptr, nullptr};
    QCheckBox* m_lockBox = nullptr;
    QCheckBox* m_timeGridBox = nullptr;
    QCheckBox* m_yGridBox = nullptr;
    bool m_layoutReady = false;
};
