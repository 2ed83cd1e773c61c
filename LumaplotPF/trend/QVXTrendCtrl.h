/*
 * Holds together the three parts of the trend graph: a model with the properties and chart data, a
 * renderer and a series builder, both working on that one model. Hosts set properties through the
 * accessors, which write directly into the model. Several setters only store, so a group of
 * related values is meant to be set with the drawing one last: Variable4 after the other
 * variables, ThirdGXFilter after the first two. A builder can be swapped in before drawing, as
 * long as it was made for the model that Trend returns.
 */
#pragma once

#include "QVXGraphControl.h"
#include "QVXTrendModel.h"
#include "QVXTrendRenderer.h"
#include "QVXTrendSeries.h"

#include <QVariant>

#include <memory>

// The visit-trend graph: up to four variables of the patient across the
// visits chosen for trending, read from the attached calculation server's
// patient file whenever Draw runs (directly, or through Variable4, Limits
// and, while a server is attached, the averaging and third summary point).
class QVXTrendCtrl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(bool ProportionalDateSpacing READ GetProportionalDateSpacing WRITE SetProportionalDateSpacing)
    Q_PROPERTY(bool PlotAsPercentPredicted READ GetPlotAsPercentPredicted WRITE SetPlotAsPercentPredicted)
    Q_PROPERTY(bool SuppressScale READ GetSuppressScale WRITE SetSuppressScale)
    Q_PROPERTY(int Variable1 READ GetVariable1 WRITE SetVariable1)
    Q_PROPERTY(int Variable2 READ GetVariable2 WRITE SetVariable2)
    Q_PROPERTY(int Variable3 READ GetVariable3 WRITE SetVariable3)
    Q_PROPERTY(int Variable4 READ GetVariable4 WRITE SetVariable4)
    Q_PROPERTY(QVariant AllVariablesCollection READ GetAllVariablesCollection WRITE SetAllVariablesCollection)
    Q_PROPERTY(bool PreFilter READ GetPreFilter WRITE SetPreFilter)
    Q_PROPERTY(bool PostFilter READ GetPostFilter WRITE SetPostFilter)
    Q_PROPERTY(bool ChlgFilter READ GetChlgFilter WRITE SetChlgFilter)
    Q_PROPERTY(short AverageType READ GetAverageType WRITE SetAverageType)
    Q_PROPERTY(short AverageX READ GetAverageX WRITE SetAverageX)
    Q_PROPERTY(short AverageY READ GetAverageY WRITE SetAverageY)
    Q_PROPERTY(short FirstGXFilter READ GetFirstGXFilter WRITE SetFirstGXFilter)
    Q_PROPERTY(short SecondGXFilter READ GetSecondGXFilter WRITE SetSecondGXFilter)
    Q_PROPERTY(short ThirdGXFilter READ GetThirdGXFilter WRITE SetThirdGXFilter)
    Q_PROPERTY(short Limits READ GetLimits WRITE SetLimits)
    Q_PROPERTY(short GraphType READ GetGraphType WRITE SetGraphType)
    Q_PROPERTY(short FontSize READ GetFontSize WRITE SetFontSize)
    // Only for the shared Montage page: the stacked trend keeps no aspect ratio.
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)

public:
    // Passed to the property table as its version; the newest row in Table() is tagged 1.13, so it
    // lies within this.
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 16);
    // One above the largest signed 16-bit value, 32767, so the id must be carried as an int.
    // OwnMenu offers it and RunOwnCommand answers it.
    static constexpr int SelectVisitsCommand = 32768;
    static constexpr short MaximumFontSize = 12;

    explicit QVXTrendCtrl(QWidget* parent = nullptr);
    ~QVXTrendCtrl() override;

    // This reference and the renderer's refer to members, so they are valid only as long as the
    // control.
    QVXGraphModel& Model() override { return m_model; }
    QVXTrendRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    // Gives the model with its own type. Writing through it sets no modified flag and draws
    // nothing.
    QVXTrendModel& Trend() { return m_model; }
    // The series build; tests and pictures may put one of their own in.
    void SetSeriesBuilder(std::unique_ptr<QVXTrendSeries> builder);

    // Rebuilds every series from the server; false when there was nothing to build.
    bool Draw() override;

    bool GetProportionalDateSpacing() const { return m_model.properties.ProportionalDateSpacing; }
    void SetProportionalDateSpacing(bool value)
    {
        SetProperty(m_model.properties.ProportionalDateSpacing, value);
    }
    bool GetPlotAsPercentPredicted() const { return m_model.properties.PlotAsPercentPredicted; }
    void SetPlotAsPercentPredicted(bool value)
    {
        SetProperty(m_model.properties.PlotAsPercentPredicted, value);
    }
    bool GetSuppressScale() const { return m_model.properties.SuppressScale; }
    void SetSuppressScale(bool value) { SetProperty(m_model.properties.SuppressScale, value); }
    int GetVariable1() const { return m_model.properties.Variable1; }
    // The picture keeps the earlier variable until the next Draw, for example the one that
    // SetVariable4 runs.
    void SetVariable1(int value) { SetVariableOnly(m_model.properties.Variable1, value); }
    int GetVariable2() const { return m_model.properties.Variable2; }
    void SetVariable2(int value) { SetVariableOnly(m_model.properties.Variable2, value); }
    int GetVariable3() const { return m_model.properties.Variable3; }
    void SetVariable3(int value) { SetVariableOnly(m_model.properties.Variable3, value); }
    int GetVariable4() const { return m_model.properties.Variable4; }
    void SetVariable4(int value);
    // The variable definitions for the Variables page, as a typed pointer; writes are ignored.
    QVariant GetAllVariablesCollection() const;
    void SetAllVariablesCollection(const QVariant&) {}
    // The three effort filters live in the model's filters, apart from its properties, and have
    // their own kind of row in the table.
    bool GetPreFilter() const { return m_model.filters.PreFilter; }
    void SetPreFilter(bool value) { SetProperty(m_model.filters.PreFilter, value); }
    bool GetPostFilter() const { return m_model.filters.PostFilter; }
    void SetPostFilter(bool value) { SetProperty(m_model.filters.PostFilter, value); }
    bool GetChlgFilter() const { return m_model.filters.ChlgFilter; }
    void SetChlgFilter(bool value) { SetProperty(m_model.filters.ChlgFilter, value); }
    short GetAverageType() const { return m_model.properties.AverageType; }
    // With a server attached, each averaging setter runs a full build, so setting type, X and Y in
    // turn builds three times.
    void SetAverageType(short value) { SetAveraging(m_model.properties.AverageType, value); }
    short GetAverageX() const { return m_model.properties.AverageX; }
    void SetAverageX(short value) { SetAveraging(m_model.properties.AverageX, value); }
    short GetAverageY() const { return m_model.properties.AverageY; }
    void SetAverageY(short value) { SetAveraging(m_model.properties.AverageY, value); }
    short GetFirstGXFilter() const { return m_model.properties.FirstGXFilter; }
    // Like the second filter, it takes effect with the next Draw; setting the third filter last
    // draws all three at once while a server is attached.
    void SetFirstGXFilter(short value) { SetVariableOnly(m_model.properties.FirstGXFilter, value); }
    short GetSecondGXFilter() const { return m_model.properties.SecondGXFilter; }
    void SetSecondGXFilter(short value) { SetVariableOnly(m_model.properties.SecondGXFilter, value); }
    short GetThirdGXFilter() const { return m_model.properties.ThirdGXFilter; }
    void SetThirdGXFilter(short value);
    short GetLimits() const { return m_model.properties.Limits; }
    void SetLimits(short value);
    short GetGraphType() const { return m_model.properties.GraphType; }
    void SetGraphType(short value);
    short GetFontSize() const { return m_model.properties.FontSize; }
    // 0..12; any other size is ignored.
    void SetFontSize(short value);
    float GetTargetAspectRatio() const { return m_targetAspectRatio; }
    // Stores what QVXGeometryManager makes of the value, with 1.0 handed over as second argument,
    // the same ratio the field starts with.
    void SetTargetAspectRatio(float value);

signals:
    // Raised by the menu command alone; the control does not choose visits itself.
    void SelectVisits();
    // Carries all three averaging values whichever one changed, and comes after Draw, even when
    // Draw returned false.
    void AveragingChanged(short nAvgType, short nAvgX, short nAvgY);

protected:
    // Reads the variable definitions for AllVariables; it builds no series itself.
    void OnCalcObjectAttached(IQVXExCalc& server) override;
    void OnPropertiesLoaded() override;
    // The graph has no live or editing mode.
    bool AcceptsDrawMode(short mode) const override { return mode == QVX_DRAW_NORMAL; }
    QList<QVXMenuItem> OwnMenu() const override;
    bool RunOwnCommand(int command) override;
    // The answer is 0 for every point, so the position of the double click has no influence.
    int DoubleClickSubgraph(const QPoint&) const override { return 0; }

private:
    // Stores without drawing: the host sets the last one of a group to draw once.
    template <class Value> void SetVariableOnly(Value& member, std::type_identity_t<Value> value)
    {
        // Value is deduced from member alone, since type_identity_t keeps the second parameter out
        // of deduction. A caller can therefore pass an int for an int32_t member, or a short for
        // an int16_t one, without conflicting deductions. The modified flag is set even when the
        // value is unchanged.
        member = value;
        SetModifiedFlag();
    }
    // The member must be one of the three averaging properties of m_model, because the signal
    // reports those.
    void SetAveraging(int16_t& member, short value);

    // Must stay declared before the renderer and the builder: both are constructed from it, and
    // members are destroyed in reverse order, so it outlives them.
    QVXTrendModel m_model;
    QVXTrendRenderer m_renderer{m_model};
    // Never null: the constructor makes one and SetSeriesBuilder refuses null.
    std::unique_ptr<QVXTrendSeries> m_series;
    // Table() has no row for this value.
    float m_targetAspectRatio = 1.0f;
};
