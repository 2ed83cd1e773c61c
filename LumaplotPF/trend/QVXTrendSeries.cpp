/*
 * Turns the trended visits of a patient file into the point arrays the trend graph is drawn from.
 * Build collects the visits oldest first, prepares their gas-exchange results, sizes the model's
 * arrays and then runs BuildSlot for each selected variable. BuildSlot goes through three effort
 * kinds and, visit by visit, passes what ReadValues and ReadPredicted deliver to WriteSet, or to
 * HideVisit where there is nothing to plot. One visit index is shared by the model's ids and
 * dates, the derived results and the trended visits, so these must stay in the same order and
 * length.
 */
#include "QVXTrendSeries.h"

#include "IQVXExCalc.h"
#include "QVXAvgType.h"
#include "QVXDateTime.h"
#include "QVXGXDerivedData.h"
#include "QVXPatientFile.h"
#include "QVXTrendModel.h"
#include "QVXUIHooks.h"
#include "QVXVisitsCollection.h"

#include <QString>

#include <algorithm>
#include <string>

namespace
{
// Stage minimum and maximum of a Kinora value, which has no stage.
constexpr double KinoraMinimumFraction = 0.9;
constexpr double PercentFactor = 100.0;

// Takes the text from the server's last exception, so it has to run before a further server call
// could replace that exception. An empty description gets a general sentence instead of an empty
// box.
void ShowServerFailure(IQVXExCalc& server)
{
    const QVXExCalcException& failure = server.GetLastException();
    QVXMessageBox(failure.description.empty() ? std::string("The calculation server failed.")
                                              : failure.description,
                  QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}
} // namespace

// One effort kind: where its series go and what is read for it.
struct QVXTrendSeries::Pass
{
    int kind;
    // Index of the kind's series in the newest visit's bar and limit data; the value and percent
    // sets are found through kind instead.
    int recentSet;
    int32_t valueType;
    int32_t minimumType;
    int32_t maximumType;
    // A pointer to member, so the summary type is looked up in the model's properties at the time
    // of reading and follows the current setting.
    int16_t QVXTrendModel::Properties::*gxFilter;
};

// What a slot's build needs of its variable's definition.
struct QVXTrendSeries::SlotDefinition
{
    // These defaults stay in force when no definition carries the variable's id: the slot is then
    // read from the server as an ordinary parameter, or from the summaries if its id lies in the
    // gas-exchange range.
    int slot = 0;
    int32_t variableId = 0;
    bool gasExchange = false;
    bool kinora = false;
    bool fixedPredicted = false;
    std::string fixedPredictedText;
    int testType = 0;
};

QVXTrendSeries::QVXTrendSeries(QVXTrendModel& model) : m_model(model) {}

QVXTrendSeries::~QVXTrendSeries() = default;

// Adds one entry per visit even when Initialize fails. Skipping a failed visit would shift the
// later entries, and SummaryValue and KinoraValue would then answer for the wrong visit.
void QVXTrendSeries::PrepareGasExchange(const std::vector<QVXVisit*>& visits, const QVXPatient* patient,
                                        const QVXAvgType& averaging)
{
    for (QVXVisit* visit : visits)
    {
        auto derived = std::make_unique<QVXGXDerivedData>();
        QVXGXTest& test = visit->GetGXTest();
        if (derived->Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(), patient, visit))
        {
            // The Kinora steps follow Compute on the same object. Their messages are collected
            // because the calls take a string, but they are not shown or kept.
            derived->Compute(averaging, true);
            std::string messages;
            derived->ComputeKinora(messages);
            derived->ComputeKinoraIndexes(messages);
            derived->PrepareKinora(messages);
        }
        m_derived.push_back(std::move(derived));
    }
}

double QVXTrendSeries::SummaryValue(int visit, int32_t variableId, int summaryType)
{
    // An index out of range and a visit whose data could not be initialized both count as having
    // no value.
    if (visit < 0 || visit >= int(m_derived.size()) || !m_derived[size_t(visit)]->IsInitialized())
        return QVXTrendModel::GXNoValue;
    return m_derived[size_t(visit)]->GetSummaryValue(variableId, summaryType);
}

double QVXTrendSeries::KinoraValue(int visit, int32_t variableId)
{
    // Returns zero here, not GXNoValue, because ReadValues passes a Kinora value on without
    // converting it and BuildSlot takes zero as no value.
    if (visit < 0 || visit >= int(m_derived.size()) || !m_derived[size_t(visit)]->IsInitialized())
        return 0.0;
    return m_derived[size_t(visit)]->GetKinoraValue(variableId);
}

QVXTrendSeries::Result QVXTrendSeries::Build(IQVXExCalc* server)
{
    QVXTrendModel& model = m_model;
    // The returns up to the missing patient file come before the series are cleared, so the
    // earlier series stay in the model.
    if (server == nullptr)
        return Result::NoServer;
    QVXPatientFile* file = nullptr;
    if (FAILED(server->GetPatientFile(&file)))
    {
        ShowServerFailure(*server);
        return Result::ServerFailed;
    }
    model.PatientFile = file;
    if (file == nullptr)
        return Result::NoPatientFile;

    // The model keeps pointers to the file and to its visit collection without owning them.
    model.VisitsCollection = &file->GetVisits();
    QVXVisitsCollection& visits = *model.VisitsCollection;
    const int visitCount = visits.GetCount();
    model.VisitIds.clear();
    model.VisitDates.clear();
    model.VisitCount = 0;
    QVXAvgType averaging;
    averaging.SetType(model.properties.AverageType);
    averaging.SetX(model.properties.AverageX);
    averaging.SetY(model.properties.AverageY);

    // The collection holds the newest visit first; the series run oldest first.
    std::vector<QVXVisit*> trended;
    for (int index = 0; index < visitCount; ++index)
    {
        QVXVisit* visit = visits.GetItemAs(index);
        // Visits not marked for trending are left out here, so from now on a visit index counts
        // trended visits and is not an index into the collection.
        if (visit == nullptr || visit->GetTrend() == 0)
            continue;
        // Inserting at the front reverses the order: visits met as 30, 20, 10 end up as 10, 20,
        // 30. The three inserts must stay together, as the lists are read with the same index.
        model.VisitIds.insert(model.VisitIds.begin(), visit->GetKey().GetLongKey());
        model.VisitDates.insert(model.VisitDates.begin(), visit->GetVisitDateTime());
        trended.insert(trended.begin(), visit);
        ++model.VisitCount;
    }
    m_derived.clear();
    // Kept as a member because NoteMissingPredicted needs the visit object, not just its id, to
    // ask for a reason.
    m_trendedVisits = trended;
    PrepareGasExchange(trended, &file->GetPatient(), averaging);

    model.ClearSeries();
    model.RecentPercentMax = 0.0;
    model.SelectedVariableCount = 0;
    for (int slot = 0; slot < QVXTrendModel::VariableSlots; ++slot)
        if (model.Variable(slot) > 0)
            ++model.SelectedVariableCount;
    // Tested after ClearSeries, so an empty selection or too many visits leaves an emptied graph
    // and not the earlier one. Past this point there is at least one visit.
    if (model.SelectedVariableCount == 0 || model.VisitCount == 0 ||
        model.VisitCount > QVXTrendModel::MaxVisits)
    {
        m_derived.clear();
        return Result::NothingToDraw;
    }

    model.ComputeVisitPositions();
    model.FormatVisitLabels();
    for (int set = 0; set < QVXTrendModel::SetCount; ++set)
    {
        // One value per visit, but three points for its stage bar: minimum, maximum and a hole.
        // With 4 visits that makes 4 and 12 points.
        model.ValueData->SetNumPoints(set, model.VisitCount);
        model.MinMaxData->SetNumPoints(set, 3 * model.VisitCount);
        model.LimitData->SetNumPoints(set, QVXTrendModel::LimitPoints);
        model.SetPointCounts[size_t(set)] = 0;
    }
    for (int set = 0; set < QVXTrendModel::RecentSetCount; ++set)
    {
        model.RecentLimitData->SetNumPoints(set, 4 * model.SelectedVariableCount);
        model.RecentBarData->SetNumPoints(set, 3 * model.SelectedVariableCount);
    }
    model.SetSeriesPositions(QVXTrendModel::LegendSlot);
    model.SetRecentPositions();

    // Unselected slots are skipped. The first failed slot ends the build, and what earlier slots
    // wrote stays in the model.
    for (int slot = 0; slot < QVXTrendModel::VariableSlots; ++slot)
        if (model.Variable(slot) > 0 && !BuildSlot(*server, slot))
        {
            m_derived.clear();
            ShowServerFailure(*server);
            return Result::ServerFailed;
        }
    // The derived results are needed only while slots are being built, so they are released on
    // this path as on the failing one.
    m_derived.clear();

    bool valid = false;
    // The last date is the newest visit's, and the visit count checked above guarantees that there
    // is one. A date that is not valid leaves the title empty.
    QVXDateTime newest(model.VisitDates.back(), valid);
    std::string date;
    if (valid)
        newest.FormatDate(date);
    model.title.SetTitle(QString::fromStdString(date));
    return Result::Built;
}

// Fills the series of one variable for all three effort kinds. Returns false only when a server
// call fails; a missing value or predicted value is hidden and the build goes on.
bool QVXTrendSeries::BuildSlot(IQVXExCalc& server, int slot)
{
    QVXTrendModel& model = m_model;
    const size_t index = size_t(slot);
    SlotDefinition definition;
    definition.slot = slot;
    definition.variableId = model.Variable(slot);
    definition.gasExchange = definition.variableId >= QVXTrendModel::FirstGXVariable;
    // The last definition with the id wins.
    for (int item = 0; item < model.AllVariables.GetCount(); ++item)
    {
        const QVXVariable* variable = model.AllVariables.GetItemAs(item);
        if (variable == nullptr || variable->GetVariableId() != definition.variableId)
            continue;
        model.VariableNames[index] = QString::fromStdString(variable->GetUserName());
        model.VariableUnits[index] = QString::fromStdString(variable->GetUnit());
        // 0xFF is not a usable number of decimals here and is taken as 0.
        model.VariableGraphDecimals[index] =
            variable->GetGraphDecimals() == 0xFF ? 0 : variable->GetGraphDecimals();
        model.VariableDefaultMaximum[index] = variable->GetMaximum();
        definition.kinora =
            !definition.gasExchange && variable->GetTestType() == QVXTrendModel::KinoraTestType;
        definition.fixedPredicted = !variable->GetFixedPred().empty();
        definition.fixedPredictedText = variable->GetFixedPred();
        definition.testType = variable->GetTestType();
    }
    // Reset on each build, since NoteMissingPredicted only sets the flag and appends notes;
    // without this, old notes would survive.
    model.PercentPredictedMissing[index] = false;
    model.MissingPredictedNotes[index].clear();
    if (model.VariableNames[index].isEmpty())
        model.VariableNames[index] = QStringLiteral("???");
    if (model.VariableUnits[index].isEmpty())
        model.VariableUnits[index] = QStringLiteral("???");
    model.SetSeriesPositions(slot);

    using P = QVXTrendModel::Properties;
    // Each row ties an effort kind to its newest-visit series, its three server parameter types
    // and its gas-exchange filter. The order within a row must follow the fields of Pass.
    const Pass passes[3] = {
        {QVXTrendModel::KindPre, 0, QVXTrendModel::PFPre, 10116, 10117, &P::FirstGXFilter},
        {QVXTrendModel::KindChlg, 1, QVXTrendModel::PFChlg, 10120, 10121, &P::SecondGXFilter},
        {QVXTrendModel::KindPost, 2, QVXTrendModel::PFPost, 10118, 10119, &P::ThirdGXFilter},
    };
    const double hole = model.HoleValue;
    const double limits = model.properties.Limits;
    for (const Pass& pass : passes)
    {
        // Values go unchanged into both value sets, and percentages into both percent sets, so
        // each pair holds the same points.
        const int valueSets[2] = {QVXTrendModel::SetOf(0, pass.kind, slot),
                                  QVXTrendModel::SetOf(2, pass.kind, slot)};
        const int percentSets[2] = {QVXTrendModel::SetOf(1, pass.kind, slot),
                                    QVXTrendModel::SetOf(3, pass.kind, slot)};
        // Gathered over the visits of one kind and started afresh for the next. Visits without a
        // value add nothing, so they do not pull the mean down.
        std::vector<double> values;
        std::vector<double> percents;
        for (int visit = 0; visit < model.VisitCount; ++visit)
        {
            const bool newest = visit == model.VisitCount - 1;
            double value = 0.0, minimum = 0.0, maximum = 0.0;
            if (!ReadValues(server, definition, pass, visit, value, minimum, maximum))
                return false;
            // Zero stands for no value, whatever the source. At the newest visit this also hides
            // the limit lines, even if older visits have values.
            if (value == 0.0)
            {
                for (int set : {valueSets[0], valueSets[1], percentSets[0], percentSets[1]})
                    HideVisit(set, visit, newest);
                continue;
            }
            values.push_back(value);
            double mean = 0.0, sd = 0.0;
            if (newest)
            {
                // The newest visit comes last, so by now the list holds all the values of this
                // kind, the newest included. That is why the statistics wait until here.
                QVXTrendModel::ComputeMeanAndSD(values, mean, sd);
                // With no spread the limits would fall on the mean itself, so the hole in mean
                // tells WriteSet to draw none. Equal readings such as 3.0, 3.0, 3.0 end up here.
                if (mean == 0.0 || sd == 0.0)
                    mean = hole;
            }
            for (int set : valueSets)
                WriteSet(set, visit, newest, value, minimum, maximum, mean, sd);

            double predicted = 0.0;
            if (!ReadPredicted(server, definition, visit, predicted))
                return false;
            // A predicted value that is a text cannot be divided by, so it counts as missing even
            // if the server returned a number. The plain value series written above stay visible.
            if (predicted == 0.0 || definition.fixedPredicted)
            {
                NoteMissingPredicted(definition, visit);
                for (int set : percentSets)
                    HideVisit(set, visit, newest);
                if (newest)
                    for (int point = 0; point < 3; ++point)
                    {
                        model.RecentBarData->SetXElement(pass.recentSet, 3 * slot + point, hole);
                        model.RecentBarData->SetYElement(pass.recentSet, 3 * slot + point, hole);
                        // The limit marks go with their hidden bar.
                        model.RecentLimitData->SetYElement(pass.recentSet, 4 * slot + point, hole);
                    }
                continue;
            }
            // A value of 3.2 with 4.0 predicted gives 80 per cent. The zero test above keeps this
            // division defined.
            const double valuePercent = value / predicted * PercentFactor;
            percents.push_back(valuePercent);
            double meanPercent = 0.0, sdPercent = 0.0;
            if (newest)
            {
                // Mean and deviation are taken from the percentages themselves, not scaled from
                // those of the values, because the predicted value may differ from visit to visit.
                QVXTrendModel::ComputeMeanAndSD(percents, meanPercent, sdPercent);
                if (meanPercent == 0.0 || sdPercent == 0.0)
                    meanPercent = hole;
            }
            for (int set : percentSets)
                WriteSet(set, visit, newest, valuePercent, minimum / predicted * PercentFactor,
                         maximum / predicted * PercentFactor, meanPercent, sdPercent);
            if (!newest)
                continue;
            // The bar runs from zero up to the percentage and ends in a hole, for example 0, 80,
            // hole.
            model.RecentBarData->SetYElement(pass.recentSet, 3 * slot, 0.0);
            model.RecentBarData->SetYElement(pass.recentSet, 3 * slot + 1, valuePercent);
            model.RecentBarData->SetYElement(pass.recentSet, 3 * slot + 2, hole);
            model.RecentPercentMax = std::max(model.RecentPercentMax, valuePercent);
            // With a mean of 80, a deviation of 5 and limits of 2, the marks are 90, 80 and 70,
            // followed by a hole.
            const double upper = meanPercent == hole ? hole : meanPercent + limits * sdPercent;
            const double lower = meanPercent == hole ? hole : meanPercent - limits * sdPercent;
            const double marks[4] = {upper, meanPercent, lower, hole};
            for (int point = 0; point < 4; ++point)
                model.RecentLimitData->SetYElement(pass.recentSet, 4 * slot + point, marks[point]);
            // The shared maximum must cover the limit marks as well as the bars, over every slot
            // and kind: a bar of 80 with an upper mark of 90 raises it to at least 90. Holes are
            // left out, and the mean needs no test since it lies between the two marks.
            for (double mark : {upper, lower})
                if (mark != hole && mark > model.RecentPercentMax)
                    model.RecentPercentMax = mark;
        }
    }
    // Runs after the loop, when the sets of all three kinds have been written.
    model.ComputeAxisRanges(slot);
    model.CompactSeries(slot);
    return true;
}

// Gives zero for a missing Kinora or gas-exchange value, which BuildSlot hides. Those two sources
// do not fail; false comes only from a server call.
bool QVXTrendSeries::ReadValues(IQVXExCalc& server, const SlotDefinition& definition, const Pass& pass,
                                int visit, double& value, double& minimum, double& maximum)
{
    if (definition.kinora)
    {
        // Kinora has a value for the first kind only, so the other two are hidden throughout. A
        // value of 50 gets a stage minimum of 45 and a maximum of 50.
        value = pass.kind == QVXTrendModel::KindPre ? KinoraValue(visit, definition.variableId) : 0.0;
        minimum = KinoraMinimumFraction * value;
        maximum = value;
        return true;
    }
    if (definition.gasExchange)
    {
        value = SummaryValue(visit, definition.variableId, m_model.properties.*pass.gxFilter);
        // The no-value marker is a huge number and would be plotted as a reading if it were not
        // turned into zero.
        if (value == QVXTrendModel::GXNoValue)
            value = 0.0;
        // There is no separate stage range for these values, so the bar shrinks to a single point.
        minimum = maximum = value;
        return true;
    }
    const int32_t visitId = m_model.VisitIds[size_t(visit)];
    std::string supplementalOxygen;
    // The calls stop at the first failure, which leaves that failure as the last one made on the
    // server. The oxygen text is required by the call and not used.
    return SUCCEEDED(server.GetPFParamByVisitID(visitId, definition.variableId, pass.valueType, &value,
                                                &supplementalOxygen)) &&
           SUCCEEDED(server.GetPFParamByVisitID(visitId, definition.variableId, pass.minimumType, &minimum,
                                                &supplementalOxygen)) &&
           SUCCEEDED(server.GetPFParamByVisitID(visitId, definition.variableId, pass.maximumType, &maximum,
                                                &supplementalOxygen));
}

// The answer does not depend on the effort kind, so the three kinds of a visit are compared with
// the same predicted value. Kinora variables take the server path here.
bool QVXTrendSeries::ReadPredicted(IQVXExCalc& server, const SlotDefinition& definition, int visit,
                                   double& predicted)
{
    if (definition.gasExchange)
    {
        predicted = SummaryValue(visit, definition.variableId, QVXTrendModel::GXSummaryPredicted);
        if (predicted == QVXTrendModel::GXNoValue)
            predicted = 0.0;
        return true;
    }
    std::string supplementalOxygen;
    return SUCCEEDED(server.GetPFParamByVisitID(m_model.VisitIds[size_t(visit)], definition.variableId,
                                                QVXTrendModel::PFPredicted, &predicted, &supplementalOxygen));
}

// Reached only for a visit that has a value but no usable predicted value, so visits without a
// reading leave no note.
void QVXTrendSeries::NoteMissingPredicted(const SlotDefinition& definition, int visit)
{
    QVXTrendModel& model = m_model;
    const size_t index = size_t(definition.slot);
    model.PercentPredictedMissing[index] = true;
    QStringList& notes = model.MissingPredictedNotes[index];
    if (notes.isEmpty())
        notes << QStringLiteral("Missing predicted data.");
    QString line;
    if (definition.fixedPredicted)
    {
        // Every visit alike: the variable's predicted value is a text.
        line = QStringLiteral("The predicted value is the text \"%1\".")
                   .arg(QString::fromStdString(definition.fixedPredictedText));
    }
    else
    {
        std::string reason;
        QVXVisit* trended = size_t(visit) < m_trendedVisits.size() ? m_trendedVisits[size_t(visit)] : nullptr;
        // The reason is optional: it needs the model's callback, the visit and the patient file,
        // and is not asked for gas-exchange variables. Without one the line falls back to a
        // general wording.
        if (!definition.gasExchange && model.PredictedReason && trended != nullptr &&
            model.PatientFile != nullptr)
            reason = model.PredictedReason(model.PatientFile->GetPatient(), *trended, definition.testType,
                                           definition.variableId);
        bool valid = false;
        std::string date;
        QVXDateTime when(model.VisitDates[size_t(visit)], valid);
        if (valid)
            when.FormatDate(date);
        line = QString::fromStdString((date.empty() ? std::string("A visit") : date) + ": " +
                                      (reason.empty() ? std::string("no predicted value.") : reason));
    }
    // The same visit can come by once per effort kind, and a text prediction gives the same line
    // at every visit, so repeated lines are dropped.
    if (!notes.contains(line))
        notes << line;
}

// Passing the hole as mean suppresses the limit lines. The mean and deviation are used only at the
// newest visit, so earlier calls may pass zeros.
void QVXTrendSeries::WriteSet(int set, int visit, bool newest, double value, double minimum, double maximum,
                              double mean, double sd)
{
    QVXTrendModel& model = m_model;
    const double hole = model.HoleValue;
    // Visit 2 fills points 6, 7 and 8. The closing hole keeps its bar from being joined to the
    // next visit's.
    model.MinMaxData->SetYElement(set, 3 * visit, minimum);
    model.MinMaxData->SetYElement(set, 3 * visit + 1, maximum);
    model.MinMaxData->SetYElement(set, 3 * visit + 2, hole);
    model.ValueData->SetYElement(set, visit, value);
    // Visits arrive in rising order, so the count ends at the number of visits.
    model.SetPointCounts[size_t(set)] = visit + 1;
    if (!newest)
        return;
    const double limits = model.properties.Limits;
    const double upper = mean == hole ? hole : mean + limits * sd;
    const double lower = mean == hole ? hole : mean - limits * sd;
    // Two level lines share one series: two upper points, a hole to part them, two lower points.
    const double ys[QVXTrendModel::LimitPoints] = {upper, upper, hole, lower, lower};
    for (int point = 0; point < QVXTrendModel::LimitPoints; ++point)
        model.LimitData->SetYElement(set, point, ys[point]);
}

// The visit keeps its place in the series as holes and still counts as a point, so later visits
// stay at their own index. Hiding the newest visit removes the limit lines too, as no later call
// would write them.
void QVXTrendSeries::HideVisit(int set, int visit, bool newest)
{
    QVXTrendModel& model = m_model;
    const double hole = model.HoleValue;
    for (int point = 0; point < 3; ++point)
        model.MinMaxData->SetYElement(set, 3 * visit + point, hole);
    model.ValueData->SetYElement(set, visit, hole);
    model.SetPointCounts[size_t(set)] = visit + 1;
    if (newest)
        for (int point = 0; point < QVXTrendModel::LimitPoints; ++point)
            model.LimitData->SetYElement(set, point, hole);
}
