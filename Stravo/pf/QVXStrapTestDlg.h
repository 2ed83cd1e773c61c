#pragma once

#include "QVXTestDlgOf.h"

#include "QVXVKTRDefs.h"

#include <QList>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>

class QTextEdit;
class QVXStrapCtrl;
class QVXStrapGraphEffort;
class QVXStrapSourceData;
class QVXStrapTestController;

extern template class QVXTestDlgOf<QVXStrapCtrl, QVXStrapGraphEffort>;

// What the two strap plethysmography screens share on the test-dialog base:
// the review and live strap graphs (the review graph takes a graph copy of
// each strap effort); one variable list of the strap test and the SVC
// test, named without the word "Strap"; column variables and graph
// properties in the screen's own settings section; the live rate box; the
// live trace, read under the worker's lock while the worker appends to it;
// and the filing of a finished effort, which an effort with faults skips.
class QVXStrapTestDlg : public QVXTestDlgOf<QVXStrapCtrl, QVXStrapGraphEffort>
{
    Q_OBJECT

public:
    static constexpr int IDC_RATE = 1190;
    static constexpr int LAST_VARIABLE_COLUMN = 4;
    static constexpr int EFFORT_INDEX_COLUMN = 5;
    // The kind of status value that carries the live rate (thousandths of
    // a breath a minute).
    static constexpr int RATE_VALUE_KIND = CHAN_BreathFreq;
    static constexpr double RATE_PER_THOUSANDTH = 0.001;

    explicit QVXStrapTestDlg(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXStrapTestDlg() override;

    QVXTestController* GetTestController() override;
    int LastVariableColumn() const override { return LAST_VARIABLE_COLUMN; }

    // Starts an effort, or answers the controller's prompt to go on; only
    // tells the worker, which owns the analyzer.
    void OnStart();
    // The controller's status (WM_USER+261).
    void OnTestStatus(int code, int substate);
    // The controller's point count: every stored point not drawn yet up to
    // it is drawn. A message with a flag, or beyond the stored points, adds
    // nothing.
    void OnDataReady(qulonglong pointCount, qlonglong lParam);
    // The live rate box: green strictly between the limits, else red; a
    // rate of 0 or less leaves it as it was.
    void ShowRate(qlonglong rateThousandths);
    void SetRateLimits(int low, int high);
    std::pair<int, int> RateLimits() const { return {m_rateLow, m_rateHigh}; }
    void SetRunning(bool running) override;
    // The fault text of an effort's codes.
    virtual std::string FormatEffortErrors(const std::string& codes) const = 0;

    QTextEdit* RateBox() const { return m_rateBox; }
    int LivePointsDrawn() const { return m_livePointsDrawn; }
    // The status box shows the faults of the last effort.
    bool HasEffortError() const { return m_effortError; }

protected:
    // What the screen keeps in its own settings section: graph
    // properties, column variables and the tidal rate limit.
    struct StrapSection
    {
        GraphPropertyImages graphProperties;
        std::array<int, 3>* columns = nullptr;
        const double* tidalRateLimit = nullptr;
    };
    // None without settings.
    virtual StrapSection Section() const = 0;
    template <class Settings>
    StrapSection SectionOf(Settings QVXStravoRegistry::*section, std::array<int, 3> Settings::*columns) const
    {
        Settings* settings = SettingsOf(section);
        if (settings == nullptr)
            return {};
        return {
            {&settings->GraphProps, &settings->RTGraphProps}, &(settings->*columns), &settings->nRRThreshold};
    }

    QVXStrapTestController* StrapController() const { return m_controller.get(); }
    // The statuses only one of the tests reports; false for another.
    virtual bool OnOwnStatus(int code, int substate) = 0;
    // The high limit of the breathing rate during tidal breathing.
    int TidalRateLimit() const;
    void OnEffortComplete() override = 0;
    // The boxes shown while an effort runs (the rate box here).
    virtual void ShowBoxes(bool shown);
    void OnStartClicked() override { OnStart(); }
    void OnStatus(int code, int parameter) override { OnTestStatus(code, parameter); }
    GraphPropertyImages GraphPropertyStore() const override { return Section().graphProperties; }
    // How the header lists name a variable.
    virtual std::string ListedName(const std::string& userName) const;
    // A status value of the controller (WM_USER+257).
    virtual void OnStatusValue(qulonglong kind, qlonglong value);

    // The controls of the table, the two graphs and the grid at their places.
    void BuildStrapControls(std::span<const QVXControlEntry> controls);
    // The strap test's variables, then the SVC test's, listed without "Strap".
    void LoadVariables(PF_TEST_TYPE testType) override;
    // Names the variables loaded as the header lists show them.
    void ListVariables();
    QVXStravoRegistry::TestDlgSettings* ScreenSettings() const override { return nullptr; }
    int ColumnVariableId(int column) const override;
    void StoreColumnVariableId(int column, int variableId) override;
    int EffortIndexColumn() const override { return EFFORT_INDEX_COLUMN; }
    int GraphAddEffort(QVXPFEffort* effort) override;
    // Each screen calls it from its destructor, while the efforts the
    // worker fills still exist.
    void DeleteController() override;
    void done(int result) override;

    // Starts a fresh live trace.
    void RestartLiveTrace();
    // Shows the live graph over review graph and grid with a fresh trace.
    void ShowLiveGraph();
    // An effort whose calculation found faults shows them on red and is
    // not filed; otherwise it is filed with the visit, listed, plotted and
    // the visit stored. Emits EffortFinished either way.
    void FileEffort(QVXPFEffort& effort, const std::string& errorCodes);
    void LayoutGrid();
    // Start, the status box and the stage list hidden when the visit takes
    // no efforts; else the first prompt. True when efforts are allowed.
    bool ShowStartOrReviewOnly();

    std::unique_ptr<QVXStrapTestController> m_controller;
    bool m_effortError = false;
    int m_rateLow = 0;
    int m_rateHigh = 15;

private:
    QTextEdit* m_rateBox = nullptr;
    int m_livePointsDrawn = 0;
};
