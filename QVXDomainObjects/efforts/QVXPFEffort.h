#pragma once

#include "QVXDomainObject.h"
#include "QVXEffortType.h"
#include "QVXOleDateTime.h"
#include "QVXPFProtocolStage.h"
#include "QVXPFTestType.h"
#include "QVXStoreKey.h"
#include "QVXVisitLogEntry.h"

#include <cstdint>
#include <source_location>
#include <span>

class QVXVisit;

// One manoeuvre, or one row of reference values, of one pulmonary-function
// test of a visit. Each test derives its effort class from it and adds its
// variables, its source data and its calculations; the base keeps what all
// tests share and does nothing in the calculation steps, so a test overrides
// only what it has.
//
// An effort class's constructor ends by setting its test type and calling
// its own Clear; that Clear calls this one first and then resets the class's
// own members and sets the test type again. Its copy constructor and
// assignment copy this base first, then its own members.
class QVXPFEffort : public QVXDomainObject
{
public:
    // Effort kinds, the id byte of the effort type.
    static constexpr uint8_t KindMeasured = 0;
    static constexpr uint8_t KindPredicted = 1;
    static constexpr uint8_t KindPre = 2;
    static constexpr uint8_t KindPost = 3;
    static constexpr uint8_t KindChallenge = 4;
    static constexpr uint8_t KindSD = 5;
    // Rows that only the interpretation reads; they are never stored.
    static constexpr uint8_t KindReference6 = 6;
    static constexpr uint8_t KindReference7 = 7;
    // The result of a stage, such as the best-of effort of a middle stage.
    static constexpr uint8_t KindStage = 8;
    // The Box-Cox power (L) of the variables whose predicted and SD rows
    // hold an LMS equation's median and coefficient of variation; 0 for the
    // others, which keep predicted +/- factor x SD.
    static constexpr uint8_t KindLMSPower = 9;

    // The display slot of an effort that no live graph shows.
    static constexpr int32_t NoDisplaySlot = -1;

    // Lung volumes of one slow-vital-capacity effort, taken from whichever
    // volume test supplies total lung capacity and residual volume.
    struct LUNG_VOLUME_EFFORT
    {
        uint8_t kind = 0;
        double RV = 0.0;
        double ERV = 0.0;
        double FRC = 0.0;
        double IC = 0.0;
        double TLC = 0.0;
        int32_t stageIndex = 0;
    };

    QVXPFEffort();
    // Both copy the record flags and every member, the display slot too.
    QVXPFEffort(const QVXPFEffort& other) = default;
    QVXPFEffort& operator=(const QVXPFEffort& other) = default;
    ~QVXPFEffort() override = default;

    // Kinds whose efforts are evaluated: measured efforts and stage results.
    static bool IsEvaluatedKind(uint8_t kind);

    // No effort time (null), no key, no flags, kind 0, an empty stage, no
    // dose, no display slot, test type 0; then the record flags.
    void Clear() override;

    // The selected flag, whatever the index; tests with several selection
    // flags read the one the index names.
    virtual bool IsSelected(int flagIndex) const;
    virtual void SetSelected(bool selected, int flagIndex);
    // 0.0 in the base. A test answers its own variable ids and reports any
    // other with its own message, answering 0.0.
    virtual double GetVariable(int variableId) const;
    // Stores what the first form answers; every test shares this body.
    virtual void GetVariable(int variableId, double& value) const;
    // Nothing in the base. A test stores its own ids and reports any other,
    // changing nothing.
    virtual void SetVariable(int variableId, double value);
    // Values derived from the effort's own primary values.
    virtual void ComputeVariables(QVXVisit* visit);
    // Values that need other tests of the visit.
    virtual void ComputeCrossTestVariables(QVXVisit* visit);
    // Copies the other tests' values that the cross-test step needs.
    virtual void LookupCrossTestVariables(QVXVisit* visit);
    virtual void ComputeFlowsAtVolumes(bool force, QVXVisit* visit);
    // The values from the effort's source data. A test refuses a manually
    // entered effort with its own report and keeps its values.
    virtual void Calculate(QVXVisit* visit);

    // The cumulative challenge dose reached at the effort's stage: over the
    // protocol's stages up to the effort's stage index, breaths times dosage
    // of every stage that a stage entry of the visit log started. Marks the
    // effort modified.
    void ComputeCDUs(std::span<const QVXPFProtocolStage> protocolStages,
                     std::span<const QVXVisitLogEntry> visitLog);
    // The same with the visit's protocol stages and log; nothing without a
    // visit.
    void ComputeCDUs(QVXVisit* visit);

    const QVXOleDateTime& GetEffortTime() const { return m_effortTime; }
    void SetEffortTime(const QVXOleDateTime& effortTime) { m_effortTime = effortTime; }
    QVXStoreKey& GetKey() { return m_key; }
    const QVXStoreKey& GetKey() const { return m_key; }
    void SetKey(const QVXStoreKey& key) { m_key = key; }
    // At most one effort of a stage is its RpLp effort.
    int32_t GetEffortRpLp() const { return m_rpLp; }
    void SetEffortRpLp(int32_t rpLp) { m_rpLp = rpLp; }
    // A best-of effort built by its collection from the other efforts.
    int32_t GetEffortArtificial() const { return m_artificial; }
    void SetEffortArtificial(int32_t artificial) { m_artificial = artificial; }
    bool GetEffortManual() const { return m_manual; }
    void SetEffortManual(bool manual) { m_manual = manual; }
    // The kind lives in the effort type's identifier.
    QVXEffortType& GetEffortType() { return m_effortType; }
    const QVXEffortType& GetEffortType() const { return m_effortType; }
    void SetEffortType(const QVXEffortType& effortType) { m_effortType = effortType; }
    uint8_t GetEffortTypeID() const { return m_effortType.GetIdentifier(); }
    void SetEffortTypeID(uint8_t kind) { m_effortType.SetIdentifier(kind); }
    // A copy of the visit protocol's stage the effort belongs to.
    QVXPFProtocolStage& GetProtocolStage() { return m_protocolStage; }
    const QVXPFProtocolStage& GetProtocolStage() const { return m_protocolStage; }
    void SetProtocolStage(const QVXPFProtocolStage& stage) { m_protocolStage = stage; }
    // Where a test screen shows the effort as a previous effort; not stored.
    int32_t GetDisplaySlot() const { return m_displaySlot; }
    void SetDisplaySlot(int32_t displaySlot) { m_displaySlot = displaySlot; }
    double GetEffortCDUs() const { return m_challengeDoseUnits; }
    void SetEffortCDUs(double CDUs) { m_challengeDoseUnits = CDUs; }
    PF_TEST_TYPE GetTestType() const { return m_testType; }
    // The plot colour a graph control gave the effort (index into the graph
    // palette, -1 not plotted) and its colour (0x00BBGGRR); not stored.
    int32_t GetGraphColorIndex() const { return m_graphColorIndex; }
    void SetGraphColorIndex(int32_t index) { m_graphColorIndex = index; }
    uint32_t GetGraphColor() const { return m_graphColor; }
    void SetGraphColor(uint32_t colour) { m_graphColor = colour; }

protected:
    void SetTestType(PF_TEST_TYPE testType) { m_testType = testType; }

    // The shared bodies of a test's GetVariable and SetVariable: the test
    // looks up its own variable (null for an id it does not own) and passes
    // it with its message for a foreign id. A foreign id is reported and
    // reads 0.0 or changes nothing. The report names the test's calling
    // line, as a report written in the test itself would.
    // The compiler checks each message's conversions at the call; it cannot
    // check them against the id (the attribute needs a variable argument
    // list for that), so the messages take exactly one int conversion.
    static double ReadOwnVariable(const double* variable, const char* invalidVariableFormat, int variableId,
                                  std::source_location where = std::source_location::current())
        __attribute__((format(printf, 2, 0)));
    static void WriteOwnVariable(double* variable, const char* invalidVariableFormat, int variableId,
                                 double value, std::source_location where = std::source_location::current())
        __attribute__((format(printf, 2, 0)));
    // The report alone, for a test whose variables are not all doubles.
    static void ReportInvalidVariable(const char* invalidVariableFormat, int variableId,
                                      std::source_location where = std::source_location::current())
        __attribute__((format(printf, 1, 0)));

    // The double a member pointer names in a test's value record; null for a
    // null member pointer, so a test can pass it straight to the reader or
    // the writer.
    template <typename Values> static const double* FindValue(const Values& values, double Values::*member)
    {
        return member == nullptr ? nullptr : &(values.*member);
    }
    template <typename Values> static double* FindValue(Values& values, double Values::*member)
    {
        return member == nullptr ? nullptr : &(values.*member);
    }

private:
    QVXOleDateTime m_effortTime;
    QVXStoreKey m_key;
    int32_t m_selected = 0;
    int32_t m_rpLp = 0;
    int32_t m_artificial = 0;
    bool m_manual = false;
    QVXEffortType m_effortType;
    QVXPFProtocolStage m_protocolStage;
    int32_t m_displaySlot = NoDisplaySlot;
    double m_challengeDoseUnits = 0.0;
    PF_TEST_TYPE m_testType = PF_TEST_TYPE_None;
    int32_t m_graphColorIndex = -1;
    uint32_t m_graphColor = 0;
};
