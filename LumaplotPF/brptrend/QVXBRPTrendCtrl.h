/*
 * Holds the model and renderer of a dose-response trend and exposes their settings as Qt
 * properties. Most setters bring a value into range and pass it to SetProperty(); those that
 * decide which data are read store it and may reload the visit instead. A host either adds points
 * and markers itself and then calls Draw(), or attaches a server, whose visit load replaces the
 * points and markers held. Both ways fill the same model, which the renderer reads by reference.
 */
#pragma once

#include "QVXBRPTrendModel.h"
#include "QVXBRPTrendRenderer.h"
#include "QVXGraphControl.h"

#include <QVariant>

class QVXVisit;

// The dose-response trend of a bronchial-provocation test: up to four
// variables against time, cumulative dose units or dosage, with the
// provocative dose at each variable's PD level. Points come from the host
// (AddEffort, AddStageMarker, then Draw) or from the attached calculation
// server's current visit (OnVisitChange).
class QVXBRPTrendCtrl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(short YAxisType READ GetYAxisType WRITE SetYAxisType)
    Q_PROPERTY(short XAxisType READ GetXAxisType WRITE SetXAxisType)
    Q_PROPERTY(short XTimeLabelsEvery READ GetXTimeLabelsEvery WRITE SetXTimeLabelsEvery)
    Q_PROPERTY(short YPercentLabelsEvery READ GetYPercentLabelsEvery WRITE SetYPercentLabelsEvery)
    Q_PROPERTY(bool ShowPointSymbols READ GetShowPointSymbols WRITE SetShowPointSymbols)
    Q_PROPERTY(bool ShowStageMarkers READ GetShowStageMarkers WRITE SetShowStageMarkers)
    Q_PROPERTY(bool XTimeGrid READ GetXTimeGrid WRITE SetXTimeGrid)
    Q_PROPERTY(bool YPercentGrid READ GetYPercentGrid WRITE SetYPercentGrid)
    Q_PROPERTY(bool YAbsoluteGrid READ GetYAbsoluteGrid WRITE SetYAbsoluteGrid)
    Q_PROPERTY(bool XCDUGrid READ GetXCDUGrid WRITE SetXCDUGrid)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool ConnectThePoints READ GetConnectThePoints WRITE SetConnectThePoints)
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(bool SuppressScale READ GetSuppressScale WRITE SetSuppressScale)
    Q_PROPERTY(bool AllFilter READ GetAllFilter WRITE SetAllFilter)
    Q_PROPERTY(QVariant AllVariablesCollection READ GetAllVariablesCollection WRITE SetAllVariablesCollection)
    Q_PROPERTY(int Variable1 READ GetVariable1 WRITE SetVariable1)
    Q_PROPERTY(int Variable2 READ GetVariable2 WRITE SetVariable2)
    Q_PROPERTY(int Variable3 READ GetVariable3 WRITE SetVariable3)
    Q_PROPERTY(int Variable4 READ GetVariable4 WRITE SetVariable4)
    Q_PROPERTY(bool XDosageGrid READ GetXDosageGrid WRITE SetXDosageGrid)
    Q_PROPERTY(bool DosageIsLog READ GetDosageIsLog WRITE SetDosageIsLog)
    Q_PROPERTY(short FontSize READ GetFontSize WRITE SetFontSize)

public:
    // Must not be lower than the newest sinceVersion in Table(), now 1.16 for DosageIsLog. A new
    // persistent property needs a higher version here and that version as its sinceVersion.
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);
    // Used by both the registrar and OwnGraphType(), so the registered type and the reported one
    // agree.
    static constexpr short GraphTypeBRPTrend = 8;
    // Upper bound that SetFontSize() checks against.
    static constexpr short MaximumFontSize = 12;

    explicit QVXBRPTrendCtrl(QWidget* parent = nullptr);
    ~QVXBRPTrendCtrl() override;

    // Returns the base type for shared code; BRP() gives the same object with its own type.
    QVXGraphModel& Model() override { return m_model; }
    QVXBRPTrendRenderer& Renderer() override { return m_renderer; }
    // Gives shared code access to the one static table, which can also be read through Table()
    // without a control.
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeBRPTrend; }
    QVXBRPTrendModel& BRP() { return m_model; }

    // The cast to short loses nothing, as the model holds at most 150 points.
    short CountEfforts() const { return short(m_model.Efforts.GetCount()); }
    // Leaves the stage markers in place; they have their own clear call. The picture changes only
    // with the next Draw().
    void ClearEfforts() { m_model.Efforts.Clear(); }
    // 0 added, -1 full (150 points), -2 a value of exactly 0; nothing is redrawn.
    int32_t AddEffort(const QVXOleDateTime& time, short testMode, double CDUs, short variableNumber,
                      double variableValue, double dosage)
    {
        // The value is passed on as it is, without the conversion LoadVisit() makes, so the host
        // must give it in the units to be shown.
        return m_model.AddEffort(time, testMode, CDUs, variableNumber, variableValue, dosage);
    }
    void ClearStageMarkers() { m_model.ClearStageMarkers(); }
    // At most 20 markers are held, so the cast is exact.
    short CountStageMarkers() const { return short(m_model.StageMarkers.size()); }
    // 0 added, -1 full (20 markers), -3 a marker with that time is held.
    int32_t AddStageMarker(const QVXOleDateTime& time, const QString& name, double CDUs, double dosage)
    {
        // Takes the time as given, whereas a visit load moves the marker to the time of a held
        // point.
        return m_model.AddStageMarker(time, name, CDUs, dosage);
    }
    // Rebuilds the data sets and repaints; false without a variable.
    bool Draw() override;
    // Module-wide display units of the values the next visit load converts.
    void SetMeasurementUnits(short units);

    short GetYAxisType() const { return m_model.properties.YAxisType; }
    // Only 1 is kept as 1; 0, 2 or -1 all give 0.
    void SetYAxisType(short value) { SetProperty(m_model.properties.YAxisType, short(value == 1 ? 1 : 0)); }
    short GetXAxisType() const { return m_model.properties.XAxisType; }
    void SetXAxisType(short value)
    {
        // Keeps 0, 1 and 2; a 3 becomes 0. The conditional yields an int, hence the cast back to
        // short.
        SetProperty(m_model.properties.XAxisType, short(value >= 0 && value <= 2 ? value : 0));
    }
    short GetXTimeLabelsEvery() const { return m_model.properties.XTimeLabelsEvery; }
    void SetXTimeLabelsEvery(short value)
    {
        // Keeps 1 to 20 and turns anything else into 5, so 0 and 21 both give 5 and the label step
        // is never 0.
        SetProperty(m_model.properties.XTimeLabelsEvery, short(value >= 1 && value <= 20 ? value : 5));
    }
    short GetYPercentLabelsEvery() const { return m_model.properties.YPercentLabelsEvery; }
    void SetYPercentLabelsEvery(short value)
    {
        // Unlike the time step, 0 is a valid value here and also replaces one outside 0 to 100:
        // 101 gives 0.
        SetProperty(m_model.properties.YPercentLabelsEvery, short(value >= 0 && value <= 100 ? value : 0));
    }
    bool GetShowPointSymbols() const { return m_model.properties.ShowPointSymbols; }
    void SetShowPointSymbols(bool value) { SetProperty(m_model.properties.ShowPointSymbols, value); }
    bool GetShowStageMarkers() const { return m_model.properties.ShowStageMarkers; }
    void SetShowStageMarkers(bool value) { SetProperty(m_model.properties.ShowStageMarkers, value); }
    bool GetXTimeGrid() const { return m_model.properties.XTimeGrid; }
    void SetXTimeGrid(bool value) { SetProperty(m_model.properties.XTimeGrid, value); }
    bool GetYPercentGrid() const { return m_model.properties.YPercentGrid; }
    void SetYPercentGrid(bool value) { SetProperty(m_model.properties.YPercentGrid, value); }
    bool GetYAbsoluteGrid() const { return m_model.properties.YAbsoluteGrid; }
    void SetYAbsoluteGrid(bool value) { SetProperty(m_model.properties.YAbsoluteGrid, value); }
    bool GetXCDUGrid() const { return m_model.properties.XCDUGrid; }
    void SetXCDUGrid(bool value) { SetProperty(m_model.properties.XCDUGrid, value); }
    float GetTargetAspectRatio() const { return m_model.properties.TargetAspectRatio; }
    // A ratio that ValidTargetRatio() does not accept is replaced by 2.0.
    void SetTargetAspectRatio(float value);
    bool GetConnectThePoints() const { return m_model.properties.ConnectThePoints; }
    void SetConnectThePoints(bool value) { SetProperty(m_model.properties.ConnectThePoints, value); }
    bool GetShowLegend() const { return m_model.properties.ShowLegend; }
    void SetShowLegend(bool value) { SetProperty(m_model.properties.ShowLegend, value); }
    bool GetSuppressScale() const { return m_model.properties.SuppressScale; }
    void SetSuppressScale(bool value) { SetProperty(m_model.properties.SuppressScale, value); }
    bool GetAllFilter() const { return m_model.properties.AllFilter; }
    // Also reads the visit again when one was loaded, since the filter chooses the efforts.
    void SetAllFilter(bool value);
    QVariant GetAllVariablesCollection() const;
    // Lets the property be written without effect; the collection is filled when a server is
    // attached.
    void SetAllVariablesCollection(const QVariant&) {}
    int GetVariable1() const { return m_model.properties.Variable1; }
    // Stores the id and marks the control modified, but neither reloads nor repaints. The points
    // follow with the next visit load, for example through SetVariable4().
    void SetVariable1(int value) { StoreVariable(m_model.properties.Variable1, value); }
    int GetVariable2() const { return m_model.properties.Variable2; }
    void SetVariable2(int value) { StoreVariable(m_model.properties.Variable2, value); }
    int GetVariable3() const { return m_model.properties.Variable3; }
    void SetVariable3(int value) { StoreVariable(m_model.properties.Variable3, value); }
    int GetVariable4() const { return m_model.properties.Variable4; }
    // Also reloads the current visit when one was loaded.
    void SetVariable4(int value);
    bool GetXDosageGrid() const { return m_model.properties.XDosageGrid; }
    void SetXDosageGrid(bool value) { SetProperty(m_model.properties.XDosageGrid, value); }
    bool GetDosageIsLog() const { return m_model.properties.DosageIsLog; }
    void SetDosageIsLog(bool value) { SetProperty(m_model.properties.DosageIsLog, value); }
    short GetFontSize() const { return m_model.properties.FontSize; }
    // 0..12; any other size changes nothing.
    void SetFontSize(short value);

    // The points of a visit's efforts and its stage markers, as a server load makes them.
    void LoadVisit(QVXVisit& visit);

protected:
    // Supplies the definitions that LoadVisitData() needs, so it comes first.
    void OnCalcObjectAttached(IQVXExCalc& server) override;
    // Returns true with or without a current visit; without one the graph is left empty.
    bool LoadVisitData(IQVXExCalc& server) override;
    void OnPropertiesLoaded() override;
    // The graph has no live or editing mode.
    bool AcceptsDrawMode(short mode) const override { return mode == QVX_DRAW_NORMAL; }
    QList<QVXMenuItem> OwnMenu() const override;
    // Gives -1 for every position, so a double click picks no subgraph.
    int DoubleClickSubgraph(const QPoint&) const override { return -1; }

private:
    // Accepts any id without a check: 0 empties the slot, and an id without a definition is
    // skipped when a visit is loaded.
    void StoreVariable(int32_t& member, int value)
    {
        member = value;
        SetModifiedFlag();
    }
    // Call it only after the visit's points are in the model, because each marker is placed at the
    // time of one of them.
    void LoadStageMarkers(QVXVisit& visit);

    // Must stay declared before m_renderer, which is built with a reference to it and, by the
    // reverse order of destruction, is gone before it.
    QVXBRPTrendModel m_model;
    QVXBRPTrendRenderer m_renderer{m_model};
};
