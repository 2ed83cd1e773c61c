/*
 * Turns timed efforts, stage markers and variable settings into chart data for a dose trend, and
 * finds the dose at which a curve crosses its PD level. AddEffort and AddStageMarker keep their
 * lists in time order, and BuildData then fills 35 sets per variable, so a change of axes needs no
 * rebuild. GetAxisMax, GetAxisMin, ComputePD and ShowSetsForAxes pick their set from the axis
 * properties through CurrentKind. After new points, markers or variable choices, BuildData must
 * run before those methods can see them. The chart, its labels and the last Sensitivity and PC are
 * shared by the four slots.
 */
#include "QVXBRPTrendModel.h"

#include "QVXChartProperty.h"
#include "QVXPalette.h"
#include "QVXServerVariables.h"

#include <QVariant>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Start of the search for a maximum. GetAxisMax also compares with it to learn that no point was
// found, so it must lie below the plotted values.
constexpr double NoMaximumYet = -99999.0;
// Start of the search for a minimum, and GetAxisMin's sign that the set had no points.
constexpr double NoMinimumYet = 3.4028234663852886e38;
constexpr double SecondsPerMinute = 60.0;
// The oldest year a time origin is taken as a time; older ones are no time at all.
constexpr int OldestOriginYear = 1899;
constexpr QVXColorRef Red = 0x0000FF;
constexpr int PDLineWidth = 2;

// The result is negative when the second time is the earlier one, so a point taken before the
// origin lands left of zero. An invalid time on either side gives 0 and puts the point on the
// origin.
long long SecondsBetween(const QVXOleDateTime& from, const QVXOleDateTime& to)
{
    if (from.GetStatus() != QVXOleDateTime::Status::Valid || to.GetStatus() != QVXOleDateTime::Status::Valid)
        return 0;
    return (to.ToSysSeconds() - from.ToSysSeconds()).count();
}

// A point's X or Y on each of the six axis combinations.
struct Position
{
    double x[3];
    double y[2];
};

// The next decade end of a logarithmic axis.
double DecadeEnd(double value)
{
    // Below 1 the end is the next whole number, so 0.13 gives 1. From 1 up the comparison is
    // strict: 13.88 gives 100 and exactly 10 also gives 100. Values of 1000 or more come back
    // unchanged.
    if (value < 1.0)
        return std::ceil(value);
    for (double decade : {10.0, 100.0, 1000.0})
        if (value < decade)
            return decade;
    return value;
}
} // namespace

QVXBRPTrendModel::QVXBRPTrendModel()
{
    // The sample data fill four variables, but in sample mode the renderer takes its X range from
    // this many of them.
    sampleSubgraphCount = 1;
    InitChart();
}

int32_t QVXBRPTrendModel::Variable(int slot) const
{
    return QVXSlotVariable(properties, slot);
}

int QVXBRPTrendModel::SelectedVariableCount() const
{
    int count = 0;
    for (int slot = 0; slot < VariableSlots; ++slot)
        count += Variable(slot) != 0 ? 1 : 0;
    return count;
}

int QVXBRPTrendModel::CurrentKind() const
{
    // The X axis is the remainder by 3 and the Y axis the quotient, which is how BuildData takes
    // the number apart again. CDU on the X axis with per cent of baseline gives 3 * 1 + 1 = 4.
    return 3 * properties.YAxisType + properties.XAxisType;
}

bool QVXBRPTrendModel::LogarithmicX() const
{
    // The CDU axis is logarithmic whatever the settings say, the dosage axis follows DosageIsLog
    // and the time axis is linear.
    return properties.XAxisType == XCDU || (properties.XAxisType == XDosage && properties.DosageIsLog);
}

// The order matters: the text areas must exist before ApplyFontSize sets their fonts, the palette
// must be initialised before SetupDataStyles uses it, and the data objects must exist before
// LoadSampleData ends in BuildData. Repainting is off from the first line to the last, so the
// half-built chart is not drawn.
void QVXBRPTrendModel::InitChart()
{
    chart.SetValue(QVX_CHART_Repaint, 0);
    chart.SetPropString(QVX_CHART_Font, "Arial,6");
    QVXChartStyle marker;
    marker.linePattern = QVXChartLine::Dotted;
    marker.colour = Red;
    marker.width = PDLineWidth;
    marker.pointStyle = QVXChartPoint::None;
    marker.pointSize = 0;
    chart.SetMarkerStyle(marker);

    PDLabel = chart.CreateTextArea();
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Foreground, int(Red));
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Shown, 0);
    for (int& label : MarkerLabels)
    {
        label = chart.CreateTextArea();
        chart.SetTextAreaValue(label, QVX_TEXT_Foreground, 0);
        chart.SetTextAreaValue(label, QVX_TEXT_AttachMethod, int(QVXChartTextArea::AttachValues));
        chart.SetTextAreaValue(label, QVX_TEXT_Anchor, int(QVXChartTextArea::AnchorSouth));
        chart.SetTextAreaValue(label, QVX_TEXT_Shown, 0);
    }
    footer.Init(&chart, VariableSlots);
    footer.SetColor(Red);
    title.Init(&chart, VariableSlots);
    title.SetShowSubtitle(true);
    title.SetTitle(QStringLiteral("BRP Trend"));
    palette.Init(&chart, SetCount, 0);
    chart.SetValues({{QVX_CHART_Type, QVXChart::Plot},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_YTitleRotation, 2}});
    for (QVXChartDataPtr& data : VariableData)
    {
        // The sets are created at full capacity and then cut to no points. BuildData later raises
        // the counts, and AddEffort's limit of PointCount over all variables together keeps them
        // within this size.
        data = std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount);
        for (int set = 0; set < SetCount; ++set)
            data->SetNumPoints(set, 0);
        // The pre, challenge and post sets hold one point apiece, because BuildData marks one
        // effort of each kind.
        for (int set = PreSets; set < MarkerTimeSet; ++set)
            data->SetNumPoints(set, 1);
        // The stage marker, dosage and CDU sets carry numbers for label places and the PD
        // calculation and are not curves, so they stay hidden.
        for (int set = MarkerTimeSet; set < SetCount; ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
        for (int k = 0; k < 6; ++k)
        {
            data->SetSetLabel(PreSets + k, "Pre");
            data->SetSetLabel(ChlgSets + k, "Chlg");
            data->SetSetLabel(PostSets + k, "Post");
        }
    }
    // Taken from the data before LoadSampleData, because BuildData writes this value for missing
    // points and the later tests for a missing baseline compare with it.
    HoleValue = VariableData[0]->GetHole();
    SetupDataStyles();
    LoadSampleData();
    ApplyFontSize();
    chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXBRPTrendModel::SetupDataStyles()
{
    const uint32_t pre = QVXPalette::GetColor(QVXPalette::PreColor);
    const uint32_t challenge = QVXPalette::GetColor(QVXPalette::ChallengeColor);
    const uint32_t post = QVXPalette::GetColor(QVXPalette::PostColor);
    // The branches run upwards through the set numbers, so each needs just its upper bound: 0 to 5
    // are the symbols, 6 to 11 the joined lines, then six sets each for pre, challenge and post.
    // Sets from MarkerTimeSet on keep the defaults.
    for (int set = 0; set < SetCount; ++set)
    {
        // Line pattern, point style, point size, point colour, monochrome line pattern.
        int line = 1, point = 1, size = 7, mono = 2;
        uint32_t pointColour = 0;
        if (set < 6)
            point = 2, mono = 1;
        else if (set < PreSets)
            line = 2;
        else if (set < ChlgSets)
            point = 5, size = 11, pointColour = pre;
        else if (set < PostSets)
            point = 4, size = set == 19 || set == 20 ? 11 : 12, pointColour = challenge;
        else if (set < MarkerTimeSet)
            point = 3, size = set == PostSets ? 12 : 11, pointColour = post;
        palette.SetDataStyle(set, 0, line, point, mono, pointColour, size, 1);
    }
}

void QVXBRPTrendModel::ApplyFontSize()
{
    // The chart draws at twice the points the property names.
    const QString font = QStringLiteral("Arial,%1").arg(2 * properties.FontSize);
    chart.SetValues({{QVX_CHART_Font, font}, {QVX_CHART_HeaderFont, font}, {QVX_CHART_FooterFont, font}});
    for (int label : MarkerLabels)
        chart.SetTextAreaValue(label, QVX_TEXT_Font, font);
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Font, font);
}

int32_t QVXBRPTrendModel::AddEffort(const QVXOleDateTime& time, int16_t testMode, double CDUs,
                                    int32_t variableNumber, double variableValue, double dosage)
{
    // An exact zero counts as no measurement. It is refused before the capacity test, so a zero
    // value reports ZeroValue even when the collection is full.
    if (variableValue == 0.0)
        return ZeroValue;
    // The limit is shared by all variables, as their efforts lie in one collection.
    if (Efforts.GetCount() >= PointCount)
        return Full;
    QVXTrendEffort point;
    point.SetEffortTime(time);
    point.SetEffortTypeID(uint8_t(testMode));
    point.SetEffortCDUs(CDUs);
    point.SetVariableNumber(variableNumber);
    point.SetValue(variableValue);
    point.SetDosage(dosage);
    // The new point goes before the first one that is strictly later, so efforts with equal times
    // keep the order in which they were added. BuildData relies on this order for its time axis,
    // its carried dosage and its choice of the last effort of a kind. The current index must be
    // set first, as it tells Insert where to put the point.
    for (int index = 0; index < Efforts.GetCount(); ++index)
        if (Efforts.GetItemAs(index)->GetEffortTime() > time)
        {
            Efforts.SetCurrentIndex(index);
            Efforts.Insert(point);
            return Added;
        }
    Efforts.Append(point);
    return Added;
}

int32_t QVXBRPTrendModel::AddStageMarker(const QVXOleDateTime& time, const QString& name, double CDUs,
                                         double dosage)
{
    if (int(StageMarkers.size()) >= MaxStageMarkers)
        return Full;
    STAGE_MARKER_DATA marker{name, time, CDUs, dosage};
    for (auto place = StageMarkers.begin(); place != StageMarkers.end(); ++place)
    {
        // Since the list is sorted, a marker with the same time is met before any later one. With
        // markers at 0, 10 and 20 minutes, a new one at 10 is refused and one at 15 goes in before
        // 20.
        if (place->time == time)
            return SameTime;
        if (place->time > time)
        {
            StageMarkers.insert(place, marker);
            return Added;
        }
    }
    StageMarkers.push_back(marker);
    return Added;
}

// Works slot by slot: it looks up the variable's settings, collects its efforts, finds the pre,
// challenge and post points, and writes every point into all axis combinations. Without a selected
// variable it returns early and leaves the chart data as they were.
bool QVXBRPTrendModel::BuildData()
{
    const int selected = SelectedVariableCount();
    if (selected == 0)
    {
        SampleMode = false;
        sampleMode = false;
        return false;
    }
    // Variable id 1 in the first slot is what marks sample data. Both flags are set because the
    // renderer reads one and copies it to the other before drawing.
    SampleMode = properties.Variable1 == 1;
    sampleMode = SampleMode;
    MarkerCount = int(StageMarkers.size());
    for (int label = 0; label < MaxStageMarkers; ++label)
    {
        if (label < MarkerCount)
            chart.SetTextAreaValue(MarkerLabels[size_t(label)], QVX_TEXT_Strings,
                                   QStringList{StageMarkers[size_t(label)].name});
        else
            chart.SetTextAreaValue(MarkerLabels[size_t(label)], QVX_TEXT_Shown, 0);
    }
    // Minute 0 is the first stage marker, or the first effort of any variable when there are no
    // markers. Both lists are sorted, so the front item is the earliest.
    QVXOleDateTime origin = !StageMarkers.empty()    ? StageMarkers.front().time
                            : Efforts.GetCount() > 0 ? Efforts.GetItemAs(0)->GetEffortTime()
                                                     : QVXOleDateTime();
    const bool noOrigin = origin.GetYear() < OldestOriginYear;
    // A stage dose that the point does not carry is the one before it, across every variable.
    double carriedDosage = 0.0;

    for (int slot = 0; slot < selected; ++slot)
    {
        const int32_t id = Variable(slot);
        if (id == 0)
            continue;
        const size_t index = size_t(slot);
        // The search does not stop at a match, so if two variables share an id the later one's
        // settings win.
        for (int item = 0; item < AllVariables.GetCount(); ++item)
        {
            const QVXVariable* variable = AllVariables.GetItemAs(item);
            if (variable == nullptr || variable->GetVariableId() != id)
                continue;
            PDLevel[index] = variable->GetPDLevel();
            VariableUnits[index] = QString::fromStdString(variable->GetUnit());
            VariableNames[index] = QString::fromStdString(variable->GetUserName());
            VariableGraphDecimals[index] = variable->GetGraphDecimals();
        }
        title.SetSubtitle(slot, VariableNames[index]);
        std::vector<const QVXTrendEffort*> points;
        for (int item = 0; item < Efforts.GetCount(); ++item)
            if (Efforts.GetItemAs(item)->GetVariableNumber() == id)
                points.push_back(Efforts.GetItemAs(item));
        QVXChartData& data = *VariableData[index];
        const int count = int(points.size());
        EffortCount[index] = count;
        for (int set = 0; set < PreSets; ++set)
            data.SetNumPoints(set, count);
        data.SetNumPoints(DosageSet, count);
        data.SetNumPoints(CDUSet, count);
        // Clearing these to holes first keeps a mark from an earlier build from showing when the
        // variable now has no effort of that kind.
        for (int set = PreSets; set < MarkerTimeSet; ++set)
        {
            data.SetNumPoints(set, 1);
            data.SetXElement(set, 0, HoleValue);
            data.SetYElement(set, 0, HoleValue);
        }
        BaselineValue[index] = HoleValue;
        PreIndex[index] = ChlgIndex[index] = PostIndex[index] = -1;
        // This pass must finish before the points are written, because the per cent values need
        // the baseline and the marks need the final indexes. A later effort of the same kind
        // replaces an earlier one, so after two pre efforts the second gives the baseline.
        for (int p = 0; p < count; ++p)
            switch (points[size_t(p)]->GetEffortTypeID())
            {
            case QVXPFEffort::KindPre:
                PreIndex[index] = p;
                BaselineValue[index] = points[size_t(p)]->GetValue();
                break;
            case QVXPFEffort::KindChallenge:
                ChlgIndex[index] = p;
                break;
            case QVXPFEffort::KindPost:
                PostIndex[index] = p;
                break;
            default:
                break;
            }

        double previousTime = 0.0;
        for (int p = 0; p < count; ++p)
        {
            const QVXTrendEffort& point = *points[size_t(p)];
            Position at{};
            // With an origin the place is in minutes, so 90 seconds gives 1.5. Without one the
            // marked points stand at 0, 1 and 2 and the others share the place of the point before
            // them: pre, plain, challenge, post become 0, 0, 1, 2.
            if (!noOrigin)
                at.x[XTime] = double(SecondsBetween(origin, point.GetEffortTime())) / SecondsPerMinute;
            else if (p == PreIndex[index])
                at.x[XTime] = 0.0;
            else if (p == ChlgIndex[index])
                at.x[XTime] = 1.0;
            else if (p == PostIndex[index])
                at.x[XTime] = 2.0;
            else
                at.x[XTime] = previousTime;
            previousTime = at.x[XTime];
            double dosage = point.GetDosage();
            // A point with CDUs but no dosage takes the dosage before it: after 1.25, a point with
            // 1.38 CDUs and dosage 0 is drawn at 1.25. A point with neither sets the carried
            // dosage back to 0.
            if (point.GetEffortCDUs() != 0.0 && dosage == 0.0)
                dosage = carriedDosage;
            carriedDosage = dosage;
            // A logarithmic axis has no place for zero, so the plotted sets get the minimum
            // instead. DosageSet and CDUSet below keep the unreplaced numbers.
            at.x[XDosage] = dosage == 0.0 ? MinimumDosage : dosage;
            at.x[XCDU] = point.GetEffortCDUs() == 0.0 ? MinimumCDU : point.GetEffortCDUs();
            at.y[YAbsolute] = point.GetValue();
            // A value of 4.18 on a baseline of 4.28 gives about 97.7. Without a baseline the per
            // cent curve lies at 0.
            at.y[YPercentBaseline] =
                BaselineValue[index] == HoleValue ? 0.0 : point.GetValue() / BaselineValue[index] * 100.0;
            const int marked = p == PreIndex[index]    ? PreSets
                               : p == ChlgIndex[index] ? ChlgSets
                               : p == PostIndex[index] ? PostSets
                                                       : -1;
            // The remainder picks the X axis and the quotient the Y axis, so k = 4 is CDU against
            // per cent. The same pair goes to the symbol set, the line set and, for a marked
            // point, its own single-point set.
            for (int k = 0; k < 6; ++k)
            {
                const double x = at.x[k % 3];
                const double y = at.y[k / 3];
                data.SetXElement(k, p, x);
                data.SetYElement(k, p, y);
                data.SetXElement(6 + k, p, x);
                data.SetYElement(6 + k, p, y);
                if (marked >= 0)
                {
                    data.SetXElement(marked + k, 0, x);
                    data.SetYElement(marked + k, 0, y);
                }
            }
            data.SetXElement(DosageSet, p, dosage);
            data.SetYElement(DosageSet, p, HoleValue);
            data.SetXElement(CDUSet, p, point.GetEffortCDUs());
            data.SetYElement(CDUSet, p, HoleValue);
        }

        for (int set = MarkerTimeSet; set <= MarkerDosageSet; ++set)
            data.SetNumPoints(set, MarkerCount);
        for (int marker = 0; marker < MarkerCount; ++marker)
        {
            STAGE_MARKER_DATA& stage = StageMarkers[size_t(marker)];
            // The replacement is written into the stored marker, not a copy, so the list itself
            // holds the minimum afterwards and a second build changes nothing more.
            if (stage.CDUs == 0.0)
                stage.CDUs = MinimumCDU;
            if (stage.dosage == 0.0)
                stage.dosage = MinimumDosage;
            // Markers are counted from the first marker, which is also the origin of the points
            // whenever markers exist, so the two line up. Their Y is left to the renderer, which
            // knows the top of the axis.
            data.SetXElement(MarkerTimeSet, marker,
                             double(SecondsBetween(StageMarkers.front().time, stage.time)) /
                                 SecondsPerMinute);
            data.SetXElement(MarkerCDUSet, marker, stage.CDUs);
            data.SetXElement(MarkerDosageSet, marker, stage.dosage);
        }
    }
    return true;
}

// Holes are skipped. With no points Y gives 1.0, while X gives the negative start value, which a
// caller has to clamp. Y is held at 0 or more and a logarithmic X is widened to its decade end,
// unless SuppressScale asks for the bare data range.
double QVXBRPTrendModel::GetAxisMax(int slot, int axis) const
{
    if (slot < 0 || slot >= VariableSlots)
        return 0.0;
    const QVXChartData& data = *VariableData[size_t(slot)];
    const int set = CurrentKind();
    const bool y = axis == 1;
    double largest = NoMaximumYet;
    for (int point = 0; point < data.GetNumPoints(set); ++point)
    {
        double value = y ? data.GetYElement(set, point) : data.GetXElement(set, point);
        if (value != HoleValue)
            largest = std::max(largest, value);
    }
    if (y)
    {
        if (largest == NoMaximumYet)
            return 1.0;
        return properties.SuppressScale ? largest : std::max(largest, 0.0);
    }
    if (properties.SuppressScale || !LogarithmicX())
        return largest;
    return DecadeEnd(largest);
}

double QVXBRPTrendModel::GetAxisMin(int slot, int axis) const
{
    if (slot < 0 || slot >= VariableSlots)
        return 0.0;
    const QVXChartData& data = *VariableData[size_t(slot)];
    const int set = CurrentKind();
    const bool y = axis == 1;
    double smallest = NoMinimumYet;
    for (int point = 0; point < data.GetNumPoints(set); ++point)
        smallest = std::min(smallest, y ? data.GetYElement(set, point) : data.GetXElement(set, point));
    if (!y)
        return smallest;
    if (smallest == NoMinimumYet)
        return 0.0;
    if (properties.SuppressScale)
        return smallest;
    // The axis starts at 0 unless the data go below it: a smallest value of 3.24 gives 0, one of
    // -0.5 gives -0.5.
    return smallest <= 0.0 ? smallest : 0.0;
}

void QVXBRPTrendModel::HidePD()
{
    chart.SetValues({{QVX_CHART_XMarkerShow, 0}, {QVX_CHART_YMarkerShow, 0}});
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Shown, 0);
}

// Walks the segments from the pre point on and stops at the first that meets the threshold.
// Sensitivity is cleared at the start, so a result from another slot cannot remain. It stays 0 on
// a time or linear dosage axis, where just the marker line is placed.
double QVXBRPTrendModel::ComputePD(int slot, double xMax)
{
    Sensitivity = 0.0;
    const size_t index = size_t(slot);
    // The slot is tested first, so the arrays are not read with a bad index. A missing or zero
    // baseline, or a PD level of 0, means there is no threshold, and 0.0 tells the caller so.
    if (slot < 0 || slot >= VariableSlots || BaselineValue[index] == HoleValue ||
        BaselineValue[index] == 0.0 || PDLevel[index] == 0)
    {
        HidePD();
        return 0.0;
    }
    const double baseline = BaselineValue[index];
    const double level = PDLevel[index];
    // The threshold must be in the unit of the shown Y axis. A level of -20 on a baseline of 4.28
    // gives 3.424 in absolute values and 80 in per cent.
    const double threshold =
        properties.YAxisType == YAbsolute ? level * 0.01 * baseline + baseline : level + 100.0;
    const QVXChartData& data = *VariableData[index];
    const int set = CurrentKind();
    const int count = data.GetNumPoints(set);
    const int16_t xAxis = properties.XAxisType;
    const bool logDosage = xAxis == XDosage && properties.DosageIsLog;
    // Stays a hole when no dose is found, which hides the vertical marker line further down while
    // the threshold line and label still show.
    double dose = HoleValue;
    auto x = [&](int j) { return data.GetXElement(set, j); };
    auto y = [&](int j) { return data.GetYElement(set, j); };
    for (int j = std::max(0, PreIndex[index]); j < count - 1; ++j)
    {
        // A point lying exactly on the threshold needs no interpolation. The crossing test below
        // is strict on both sides and would miss it.
        if (y(j) == threshold)
        {
            dose = x(j);
            if (xAxis == XCDU)
            {
                Sensitivity = x(j);
                PC = data.GetXElement(DosageSet, j);
            }
            else if (logDosage)
            {
                PC = x(j);
                Sensitivity = data.GetXElement(CDUSet, j);
            }
            break;
        }
        const bool crossed =
            (y(j) < threshold && threshold < y(j + 1)) || (y(j) > threshold && threshold > y(j + 1));
        if (!crossed)
            continue;
        const double rise = y(j) - y(j + 1);
        const double above = y(j) - threshold;
        if (xAxis == XTime || (xAxis == XDosage && !logDosage))
        {
            // Linear interpolation. From 3.79 at 20 minutes to 3.24 at 25, with a threshold of
            // 3.424, rise is 0.55 and above 0.366, which gives about 23.3 minutes.
            dose = x(j) - above * (x(j) - x(j + 1)) / rise;
            break;
        }
        if (xAxis == XCDU)
        {
            if (x(j) == MinimumCDU || x(j + 1) == MinimumCDU)
            {
                Sensitivity = PC = 0.0;
                break;
            }
            const double dj = data.GetXElement(DosageSet, j), dn = data.GetXElement(DosageSet, j + 1);
            // The interpolation is linear in the logarithm of the dose, so the result lies on the
            // straight line that the logarithmic axis draws. From 1.38 to 13.88 CDUs with the
            // values 3.79 and 3.24 and a threshold of 3.424, Sensitivity is about 6.41; dosages of
            // 1.25 and 12.5 give a PC of about 5.79.
            const double cduSlope = rise / (std::log10(x(j)) - std::log10(x(j + 1)));
            const double dosageSlope = rise / (std::log10(dj) - std::log10(dn));
            Sensitivity = std::pow(10.0, std::log10(x(j)) - above / cduSlope);
            PC = std::pow(10.0, std::log10(dj) - above / dosageSlope);
            dose = Sensitivity;
            break;
        }
        // Logarithmic dosage. A zero dose has no logarithm: a crossing next
        // to it lies below the lowest dose given and has no sensitivity, as
        // on the CDU axis (taking log 0 as 0 put it above the first dose).
        if (x(j) == MinimumDosage || x(j + 1) == MinimumDosage)
        {
            Sensitivity = PC = 0.0;
            break;
        }
        const double cj = data.GetXElement(CDUSet, j), cn = data.GetXElement(CDUSet, j + 1);
        const double dosageSlope = rise / (std::log10(x(j)) - std::log10(x(j + 1)));
        const double cduSlope = rise / (std::log10(cj) - std::log10(cn));
        PC = std::pow(10.0, std::log10(x(j)) - above / dosageSlope);
        Sensitivity = std::pow(10.0, std::log10(cj) - above / cduSlope);
        // The marker stands on the dosage axis here, so it takes PC, where the CDU branch takes
        // Sensitivity.
        dose = PC;
        break;
    }
    chart.SetValues({{QVX_CHART_XMarker, dose},
                     {QVX_CHART_YMarker, threshold},
                     {QVX_CHART_XMarkerShow, dose == HoleValue ? 0 : 1},
                     {QVX_CHART_YMarkerShow, 1}});
    // The sign is printed for rises too, as in PD(-20) and PD(+15).
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Strings,
                           QStringList{QString::asprintf("PD(%+2d)", PDLevel[index])});
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_X, xMax);
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Y, threshold);
    // Inside the plot, ending at the axis end: a fall is labelled over its
    // line, where the falling curve is not, a rise under it.
    chart.SetTextAreaValue(
        PDLabel, QVX_TEXT_Anchor,
        int(PDLevel[index] < 1 ? QVXChartTextArea::AnchorNorthWest : QVXChartTextArea::AnchorSouthWest));
    chart.SetTextAreaValue(PDLabel, QVX_TEXT_Shown, 1);
    return threshold;
}

void QVXBRPTrendModel::ShowSetsForAxes(int slot)
{
    if (slot < 0 || slot >= VariableSlots)
        return;
    QVXChartData& data = *VariableData[size_t(slot)];
    // Hiding everything first removes the sets of the axes shown before. For k = 4 the symbols are
    // then sets 4, 16, 22 and 28 and the line is set 10.
    for (int set = 0; set < SetCount; ++set)
        data.SetDisplay(set, QVXChartData::Hidden);
    const int k = CurrentKind();
    const int shown = QVXChartData::Shown;
    if (properties.ShowPointSymbols)
        for (int set : {k, PreSets + k, ChlgSets + k, PostSets + k})
            data.SetDisplay(set, shown);
    if (properties.ConnectThePoints)
        data.SetDisplay(6 + k, shown);
}

void QVXBRPTrendModel::LoadSampleData()
{
    const QVXOleDateTime day(1998, 10, 5, 7, 0, 0);
    auto at = [&day](int minutes) { return day.SecondsLater(minutes * 60LL); };
    // Markers are cleared because AddStageMarker would refuse the same times again. Efforts and
    // variables are appended to what the collections hold, which is nothing when the constructor
    // gets here.
    ClearStageMarkers();
    AddStageMarker(at(0), QStringLiteral("stage1"), 0.0, 0.0);
    AddStageMarker(at(10), QStringLiteral("stage2"), 0.13, 0.13);
    AddStageMarker(at(20), QStringLiteral("stage3"), 1.38, 1.38);
    AddStageMarker(at(30), QStringLiteral("stage4"), 13.88, 13.88);
    // Id 1 in the first slot is also what makes BuildData switch to sample mode.
    properties.Variable1 = 1;
    properties.Variable2 = 2;
    properties.Variable3 = 3;
    properties.Variable4 = 4;
    struct SamplePoint
    {
        int minutes;
        int16_t kind;
        double CDUs, value, dosage;
    };
    const SamplePoint samples[] = {{0, 2, 0.0, 4.28, 0.0},    {5, 0, 0.13, 4.24, 0.13},
                                   {10, 0, 0.13, 4.18, 0.13}, {15, 0, 1.38, 4.04, 1.25},
                                   {20, 0, 1.38, 3.79, 1.25}, {25, 4, 13.88, 3.24, 12.5},
                                   {30, 3, 13.88, 3.5, 12.5}};
    for (int32_t id = 1; id <= VariableSlots; ++id)
    {
        QVXVariable variable;
        variable.SetVariableId(id);
        variable.SetUserName("variable");
        variable.SetUnit("units");
        variable.SetPDLevel(-20);
        AllVariables.Append(variable);
        // Efforts arrive variable by variable, but AddEffort sorts them by time, so the four
        // variables end up interleaved and BuildData separates them again by id.
        for (const SamplePoint& sample : samples)
            AddEffort(at(sample.minutes), sample.kind, sample.CDUs, id, sample.value, sample.dosage);
    }
    BuildData();
}
