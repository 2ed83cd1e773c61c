#pragma once

#include "QVXTouchPage.h"

#include "QVXColorRef.h"
#include "QVXPFPredictedReasons.h"
#include "QVXPFTestType.h"
#include "QVXStravoRegistry.h"
#include "QVXVariablesCollection.h"

#include <functional>
#include <string>
#include <vector>

class QVXCalibrationRecord;
class QVXDataStore;
class QVXEffortGrid;
class QLabel;
class QVXGraphControl;
class QVXPFEffort;
class QVXPFEffortsCollection;
class QVXPatient;
class QVXVKTRBoss;
class QVXVisit;
class QVXWorkstation;

// What a test screen takes from the program: the patient and visit it works
// on, the shared records and the visit hub's services.
struct QVXTestScreenContext
{
    QVXPatient* patient = nullptr;
    QVXVisit* visit = nullptr;
    // The visit is the newest of the patient file: new efforts allowed.
    bool newestVisit = true;
    QVXDataStore* dataStore = nullptr;
    QVXStravoRegistry* settings = nullptr;
    QVXVKTRBoss* hardware = nullptr;
    const QVXWorkstation* workstation = nullptr;
    QVXCalibrationRecord* calibration = nullptr;
    // The visit hub's store of patient and visit.
    std::function<bool()> storePatientAndVisit;
    // Tells the visit hub to compute the predicted values before its next save.
    std::function<void()> recalculatePredicteds;
    std::function<void(QWidget*)> zeroFlow;
};

// The effort grid beside the review graph of the pulmonary-function test
// screens: the predicted row, then the efforts in the rows of their protocol
// stages (a stage folds and unfolds at a click on its row), a column for
// each variable the operator chooses in its header, values shown absolute,
// as % predicted or as % change, a tick that selects an effort, and a click
// on a value that plots or unplots its effort on the review graph.
//
// A screen gives its efforts collection, its test, its columns and its
// review graph's operations.
class QVXEffortGridPage : public QVXTouchPage
{
    Q_OBJECT

public:
    struct HIDDEN_STAGE
    {
        std::string name;
        bool hidden = false;
    };

    // Display modes of the grid's values.
    static constexpr int MODE_ABSOLUTE = 0;
    static constexpr int MODE_PERCENT_PREDICTED = 1;
    static constexpr int MODE_PERCENT_CHANGE = 2;
    static constexpr int MODE_PREDICTED_THEN_CHANGE = 3;

    static constexpr QVXColorRef YELLOW = QVXRGB(255, 255, 0);
    static constexpr QVXColorRef GREEN = QVXRGB(0, 255, 0);
    static constexpr QVXColorRef RED = QVXRGB(255, 0, 0);
    static constexpr QVXColorRef LIGHT_GREY = QVXRGB(220, 220, 220);
    static constexpr QVXColorRef CYAN = QVXRGB(0, 255, 255);
    static constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);
    static constexpr QVXColorRef BLACK = 0;

    // Grid rows: the header row and the predicted row come first.
    static constexpr int HEADER_ROW = 1;
    static constexpr int PREDICTED_ROW = 2;
    static constexpr int FIRST_EFFORT_ROW = 3;
    static constexpr int LABEL_COLUMN = 1;
    static constexpr int FIRST_VARIABLE_COLUMN = 2;
    static constexpr int FIRST_COLUMN_TWIPS = 700;
    // What AddEffort2 answers for an effort without usable data.
    static constexpr int QVX_ADD_UNUSABLE_DATA = -2;

    QVXEffortGridPage(const QVXTestScreenContext& context, QWidget* parent = nullptr);
    ~QVXEffortGridPage() override;

    // One value cell of the grid.
    void FillEffortGrid(QVXEffortGrid* grid, int column, int row, QVXPFEffort* effort,
                        QVXPFEffortsCollection* efforts, PF_TEST_TYPE testType);
    void ScrollGridToEnd(QVXEffortGrid* grid);
    void LayoutGridAndGraph(QVXEffortGrid* grid, QWidget* graph, int firstColumnTwips, int firstColumn,
                            int lastColumn);

    // The effort grid (shared by every screen).
    void SetupEffortGrid();
    void LoadEfforts();
    void RefreshAllEfforts();
    void RefillEffortGrid();
    void ReplotEfforts();
    virtual void RefreshEffortCell(int row, int column);
    void RefreshEffortRow(int row);
    void RefreshEffortColumn(int column);
    int GetRowEffortIndex(int row) const;
    int GetEffortRow(int effortIndex) const;
    void InsertStageRows();
    void InsertStageRow(const std::string& text, int row);
    // Widens the label column to the text of the row's label.
    void FitLabelColumn(int row);
    void TogglePlot(int column, int row);
    virtual void OnGridButtonClicked(int column, int row, int state);
    virtual void OnGridComboChanged(int column, int row);
    void OnGridClick(int column, int row);
    void CycleDisplayMode(bool refresh);
    void RefreshModeColumns();
    // Rows for an effort just filed and its stage's best-of effort; the row
    // of the new effort.
    int AddNewEffortRows();

    int GetDisplayMode() const { return m_displayMode; }
    const std::vector<HIDDEN_STAGE>& GetHiddenStages() const { return m_hiddenStages; }
    QVXEffortGrid* Grid() const { return m_grid; }
    const QVXVariablesCollection& Variables() const { return m_variables; }
    // The note under the grid that says why the Pred row shows the mark;
    // hidden while no shown column is marked.
    const QLabel* PredictedNote() const { return m_predictedNote; }
    // The grid's last column of values.
    virtual int LastVariableColumn() const = 0;

protected:
    // A stage row's label begins with its mark: open, or folded.
    static constexpr const char* STAGE_OPEN = "[-] ";
    static constexpr const char* STAGE_FOLDED = "[+] ";

    // The screen's settings section: column variables and graph properties.
    virtual QVXStravoRegistry::TestDlgSettings* ScreenSettings() const = 0;

    // What each screen gives the shared grid.
    virtual QVXPFEffortsCollection* Efforts() = 0;
    virtual PF_TEST_TYPE TestType() const = 0;
    // The visit log's name of the test's efforts.
    virtual const char* LogName() const = 0;
    virtual int EffortIndexColumn() const = 0;
    // The settings of the column variables; the defaults when a screen has
    // no settings.
    virtual int ColumnVariableId(int column) const;
    virtual void StoreColumnVariableId(int column, int variableId);
    // A click on an effort's value cell.
    virtual void OnEffortCellClick(int column, int row)
    {
        if (row != PREDICTED_ROW || GraphDrawsPredicted())
            TogglePlot(column, row);
    }
    // The review graph draws a predicted effort (it has no trace of its own
    // but for the flow-volume graph's points).
    virtual bool GraphDrawsPredicted() const { return false; }
    // The review graph.
    virtual QWidget* ReviewGraph() const;
    virtual int GraphAddEffort(QVXPFEffort* effort) = 0;
    // AddEffort2 of a graph that takes efforts of one class; an effort of
    // another class is refused as unusable.
    template <class Effort, class Graph> static int AddEffortOf(Graph* graph, QVXPFEffort* effort)
    {
        auto* typed = dynamic_cast<Effort*>(effort);
        return typed != nullptr ? graph->AddEffort2(typed) : QVX_ADD_UNUSABLE_DATA;
    }
    virtual void GraphRemoveEffort(int colorIndex) = 0;
    // Draws the review graph with its montage fitted to the pane.
    virtual void GraphDraw();
    virtual void GraphClearEfforts() = 0;
    // Before an effort is plotted from the grid.
    virtual void BeforePlot(int /*row*/) {}
    // The review graph's cells take the proportions that fill its pane.
    void FitMontageToPane();
    // The reasons of the shown columns' missing predicted values below the
    // grid, which gives up the room they take.
    void PlacePredictedNote(QVXEffortGrid* grid);

    // The variables of a test type from the data store.
    virtual void LoadVariables(PF_TEST_TYPE testType);
    // Places the grid made by the screen.
    void SetGrid(QVXEffortGrid* grid);
    void ResetGridColors(int row, int firstColumn, int lastColumn);
    void ColorPlottedRow(int row, QVXPFEffort* effort);
    QVXPFEffort* RowEffort(int row);
    int OperatingMode() const;
    // The visit's efforts of one test; null without a visit.
    template <class Collection> Collection* VisitEfforts(Collection& (QVXVisit::*efforts)()) const
    {
        return m_context.visit != nullptr ? &(m_context.visit->*efforts)() : nullptr;
    }
    // A screen's section of the settings, typed; null without settings.
    template <class Settings> Settings* SettingsOf(Settings QVXStravoRegistry::*section) const
    {
        return m_context.settings != nullptr ? &(m_context.settings->*section) : nullptr;
    }

    QVXTestScreenContext m_context;
    std::vector<HIDDEN_STAGE> m_hiddenStages;
    QVXVariablesCollection m_variables;
    int m_variableCount = 0;
    int m_displayMode = MODE_ABSOLUTE;
    // Set while the screen itself writes check boxes or new rows.
    bool m_gridWriting = false;
    int m_effortRowCount = 0;
    QVXGraphControl* m_reviewGraphControl = nullptr;

private:
    QVXEffortGrid* m_grid = nullptr;
    QVXPFPredictedReasons m_predictedReasons;
    QLabel* m_predictedNote = nullptr;
    // The grid's height without the note; 0 until first laid out.
    int m_gridFullHeight = 0;
};
