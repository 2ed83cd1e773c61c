#pragma once

#include "QVXGraphEfforts.h"
#include "QVXGraphModel.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class IQVXExCalc;
class QVXOleDateTime;
class QVXSourceData;

// A graph model that holds copies of one test's efforts, each drawn from one
// trace, one sub-graph per effort: what its widget asks of it.
class QVXEffortsModel : public QVXGraphModel
{
public:
    // Footer of a sub-graph whose effort has no trace to draw.
    static QString NoTraceDataText() { return QStringLiteral("No trace data."); }

    virtual int16_t CountEfforts() const = 0;
    virtual void ClearEfforts() = 0;
    virtual bool RemoveEffort(int32_t colorIndex) = 0;
    // An effort made from a source-data blob.
    virtual int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode,
                              const std::vector<uint8_t>& rawData) = 0;
    // Replaces the efforts by the server's filtered ones; false when a
    // server call failed (the efforts read before it stay).
    virtual bool LoadFromServer(IQVXExCalc& server) = 0;
    // Leaves sample mode and builds the chart data; false without efforts.
    virtual bool Draw() = 0;
    // The trace of held effort i; null when there is none.
    virtual const QVXSourceData* EffortTrace(int i) const = 0;
    // Changes whenever the held efforts change.
    uint64_t Generation() const { return m_generation; }

protected:
    uint64_t m_generation = 0;
};

// The efforts model of a test whose efforts have one trace each. `Trace::Of`
// gives an effort's trace; the model keeps each copy in time order with a
// palette colour. A graph adds its chart data: how to hide its sets and
// load one effort into them.
template <class Effort, class Collection, class Trace> class QVXEffortGraphModel : public QVXEffortsModel
{
public:
    explicit QVXEffortGraphModel(int maxEfforts) : m_maxEfforts(maxEfforts) {}

    // Adds a copy of the effort; writes the colour index and colour into the
    // caller's effort. The colour index or a QVXGraphEfforts result.
    int32_t AddEffort2(Effort* effort)
    {
        if (effort == nullptr)
            return QVXGraphEfforts::AddUnusableData;
        bool loaded = Trace::Of(*effort).GetDataState() == QVXSourceData::DATA_STATE_LOADED;
        int32_t result = QVXGraphEfforts::AddCopy(m_efforts, *effort, m_maxEfforts, loaded, palette,
                                                  !KeepsRefusedColor(), NumbersEveryColor());
        if (result >= 0)
            ++m_generation;
        return result;
    }
    int32_t AddEffort(const QVXOleDateTime& time, int16_t testMode,
                      const std::vector<uint8_t>& rawData) override
    {
        Effort effort;
        effort.Clear();
        effort.SetEffortTime(time);
        effort.SetEffortTypeID(uint8_t(testMode & 0xFF));
        QVXGraphEfforts::LoadTrace(Trace::Of(effort), rawData);
        return AddEffort2(&effort);
    }
    void ClearEfforts() override
    {
        m_efforts.Clear();
        palette.Clear();
        ++m_generation;
    }
    int16_t CountEfforts() const override { return int16_t(m_efforts.GetCount()); }
    bool RemoveEffort(int32_t colorIndex) override
    {
        if (!QVXGraphEfforts::RemoveByColor(m_efforts, colorIndex, palette))
            return false;
        ++m_generation;
        return true;
    }
    const QVXSourceData* EffortTrace(int i) const override
    {
        return i >= 0 && i < m_efforts.GetCount() ? &Trace::Of(*m_efforts.GetItemAs(i)) : nullptr;
    }

    // Builds the chart data: each held effort's sets, its sub-title, and the
    // no-trace footer of an effort with nothing to draw.
    bool Draw() override
    {
        sampleMode = false;
        HideAllSets();
        footer.SetAllLines(QString());
        title.SetAllSubtitles(QString());
        if (m_efforts.GetCount() == 0)
            return false;
        BeginBuild();
        for (int i = 0; i < m_efforts.GetCount() && i < m_maxEfforts; ++i)
        {
            const Effort& effort = *m_efforts.GetItemAs(i);
            title.SetSubtitle(i, QString::fromStdString(EffortLabel(effort)));
            if (!LoadEffort(i, effort))
                footer.SetLine(i, NoTraceDataText());
        }
        return true;
    }

    Collection& Efforts() { return m_efforts; }
    const Collection& Efforts() const { return m_efforts; }

protected:
    // Loads the efforts of a test the filters choose from the server.
    bool LoadFiltered(IQVXExCalc& server, int32_t testType, const QVXEffortFilters& asked)
    {
        ClearEfforts();
        return QVXGraphEfforts::LoadFiltered<Effort>(
            server, testType, asked, [](Effort& effort) -> QVXSourceData& { return Trace::Of(effort); },
            [this](Effort& effort) { AddEffort2(&effort); });
    }

    // Whether an effort refused for its time keeps the colour it took
    // (until ClearEfforts or the removal of an effort of that colour).
    virtual bool KeepsRefusedColor() const { return false; }
    // Whether every effort without a colour takes a numbered one, whatever its kind.
    virtual bool NumbersEveryColor() const { return false; }
    virtual void HideAllSets() = 0;
    // Before the efforts are loaded into the chart data.
    virtual void BeginBuild() {}
    virtual std::string EffortLabel(const Effort& effort) const { return QVXGraphEfforts::Label(effort); }
    // Loads effort i into its sets; false when it has no trace to draw.
    virtual bool LoadEffort(int i, const Effort& effort) = 0;

    Collection m_efforts;

private:
    int m_maxEfforts;
};
