#pragma once

#include "QVXAvgType.h"
#include "QVXDomainObject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QVXGXSourceData;
class QVXGXTest;
class QVXMenSourceData;
class QVXOleDateTime;
class QVXPascalGXRecord;
class QVXPatient;
class QVXVisit;

// The breath-by-breath derived values of one gas-exchange test: one row per
// breath, one column per calc number. Built from the test's raw breath
// channels with excluded and implausible breaths dropped, event values
// merged in, averaged, and every calc evaluated lazily from the others; the
// marker breaths, summaries, predicted values, threshold detection and the
// Kinora results are read from it. It borrows the test's objects and owns
// only its rows; it is never stored.
//
// Row 0 is the first record that survives the filters and is not a breath;
// breath b is row b + 1. Cells hold single-precision values, EMPTY meaning
// not computed or not available.
class QVXGXDerivedData : public QVXDomainObject
{
public:
    static constexpr int CALC_COUNT = 224;
    static constexpr float EMPTY = 3.4028235e38F;
    // The largest calc number any column carries.
    static constexpr int MAX_CALC_NUMBER = 586;

    using Row = std::array<float, CALC_COUNT>;

    // What a column does when the rows are averaged and recomputed.
    struct CalcFlags
    {
        // Taken from the source rows by the averaging method.
        bool averaged = false;
        // Emptied after averaging and computed again from averaged inputs.
        bool recompute = false;
        // Emptied and computed again once the markers are known.
        bool secondPass = false;
    };

    // The averaging types.
    enum GX_AVERAGE_TYPE : int16_t
    {
        GX_AVG_NONE = 0,
        GX_AVG_RUNNING_8 = 1,
        GX_AVG_MID_5_OF_7 = 2,
        GX_AVG_MEDIAN_OF_7 = 3,
        GX_AVG_TIME = 4,
        GX_AVG_DATA_WINDOWS = 5,
        GX_AVG_SECOND_BY_SECOND = 6,
        GX_AVG_TIME_WINDOW_40 = 7
    };

    // The summary data types (GetSummaryValue).
    static constexpr int GX_SUMMARY_FIRST = 10201;
    static constexpr int GX_SUMMARY_LAST = 10232;

    // The Kinora results are variable ids 313 to 333.
    static constexpr int KINORA_FIRST_ID = 313;
    static constexpr int KINORA_LAST_ID = 333;

    QVXGXDerivedData();
    // Rows are rebuilt from the test whenever needed; copies are not.
    QVXGXDerivedData(const QVXGXDerivedData&) = delete;
    QVXGXDerivedData& operator=(const QVXGXDerivedData&) = delete;
    ~QVXGXDerivedData() override;

    // Not initialized, omit-excluded on, no rows, no event data, averaging
    // cleared. The Kinora results stay.
    void Clear() override;

    // Binds the test's objects and prepares the constants and the calc
    // flags of this test; builds no rows. Reports and answers false at the
    // first missing argument.
    bool Initialize(const QVXGXSourceData* sourceData, const QVXMenSourceData* eventData,
                    const QVXPatient* patient, const QVXVisit* visit);
    // Rebuilds both row sets with the averaging setting and finds the
    // markers.
    void Compute(const QVXAvgType& avgType, bool omitExcluded);
    // Appends the raw data's last record as a new breath of a running test.
    void AddNewBreath(const QVXAvgType& avgType);

    bool IsInitialized() const { return m_initialized; }
    bool IsComputed() const { return m_computed; }

    // The process-wide switches: the threshold method (0 default, 1 fat
    // oxidation, 2 RER crossing) and whether heart rate is averaged.
    static void SetATMethod(int method) { s_ATMethod = method; }
    static int GetATMethod() { return s_ATMethod; }
    static void SetAvgExternalDevices(int average) { s_avgExternalDevices = average; }
    static int GetAvgExternalDevices() { return s_avgExternalDevices; }

    // Cell access in the current row set.
    float GetCellValue(int row, int calc, bool keepEmpty) const;
    float GetRowValue(int row, int variableId, bool keepEmpty) const;
    // A working row by breath, whatever row set is current.
    double GetBreathValue(int breath, int variableId, bool keepEmpty) const;
    void SetCellValue(int row, int calc, float value);
    float OverrideCellValue(int row, int calc, int overrideCalc);
    // Read for every cell a formula touches: inline.
    static int CalcToColumn(int calc)
    {
        return calc < 0 || calc > MAX_CALC_NUMBER ? -1 : CALC_COLUMNS[static_cast<size_t>(calc)];
    }
    static int VariableToCalc(int variableId);
    static bool IsVariable(int variableId);
    static bool IsSummaryType(int summaryType);
    const CalcFlags& GetCalcFlags(int column) const { return m_calcFlags[column]; }
    int GetRowCount() const { return static_cast<int>(Rows().size()); }
    // False for a working row of a time window that no breath fell into:
    // it keeps its time and is empty otherwise, never a row of zeros. Kept
    // as the rows are built, with the rows before and the count below.
    bool HoldsBreaths(int row) const;
    // The row before this one that holds breaths (row - 1 in the source
    // rows and wherever every row holds breaths); -1 before row 0.
    int PreviousRowWithBreaths(int row) const;
    // How many rows from first to last (row 0 never) hold breaths: the
    // count a running mean or regression divides by.
    int CountRowsWithBreaths(int first, int last) const;
    int GetSourceRowCount() const { return static_cast<int>(m_sourceRows.size()); }

    // Breath queries.
    int GetBreathCount() const;
    int GetBreathIndexFromTime(int seconds) const;
    int GetBreathTime(int breath) const;
    // The working row (as a breath) that holds the breath stored as the
    // threshold's time, on every averaging; -1 when none is stored or no
    // row holds that breath. The compensation point is never the
    // threshold's row.
    int GetATBreath() const;
    int GetRCBreath() const;

    // The calc evaluator.
    float CalcValue(int row, int calc);
    void PrepareConstants();
    static double WaterVapourPressure(double celsius);
    static double SafeDivide(double numerator, double denominator);
    // An input of a derived value that is not there: empty, or a 0 that
    // stands for "not measured" or "not predicted". Whatever is computed
    // from a missing input is missing too (EMPTY), never 0, a stand-in or
    // an intercept.
    static bool IsMissingInput(double value) { return value == 0.0 || value >= EMPTY || std::isnan(value); }
    double CalcRatio(int row, int calcA, int calcB);
    double CalcPercent(int row, int calcA, int calcB);
    struct GasExchangeVolumes
    {
        double O2Volume = 0.0;
        double CO2Volume = 0.0;
        double FICO2 = 0.0;
    };
    GasExchangeVolumes ComputeGasExchangeVolumes(int row);
    // The constant's value, and its name, value and id as tab-separated text.
    float GetConstantValue(int id, std::string& text) const;

    // Events, markers, statistics, summaries and predicted values.
    void MergeEvents(bool realTime);
    static int RemapEventVariable(int variableId);
    // Whole seconds from one moment to another; 0 when either is not valid.
    static long long SecondsBetween(const QVXOleDateTime& from, const QVXOleDateTime& to);
    static bool IsEventOnlyCalc(int calc);
    int GetExerciseStartBreath() const;
    int GetRecoveryStartBreath() const;
    int GetWorkStartBreath() const;
    int GetRER1Breath() const;
    int GetMaxBreath(int variableId) const;
    int GetMinBreath(int variableId) const;
    double GetMean(int variableId) const;
    double GetStdDev(int variableId) const;
    int FindFirstBreathAtLeast(int calc, double value) const;
    int FindFromATBreath(int variableId, double value, int direction) const;
    int FindFromFatPeak(int variableId, double value, int direction) const;
    bool HasRERAbove105AfterAT() const;
    double GetPredictedValue(int variableId, bool keepEmpty) const;
    double GetSummaryValue(int variableId, int summaryType) const;
    static bool IsPercentSummaryType(int summaryType);

    // Threshold detection on the test's own breaths from Start Exercise to
    // the end of the ramp, whatever the averaging; the found breath's
    // elapsed seconds, 0 (AT) or -1 (RC) for none.
    int DetectAT();
    int DetectRC();

    // Kinora results; each computation takes a warnings text.
    double GetKinoraValue(int variableId) const;
    // Whether the last computation that owns the result found what it
    // needs; a result it could not compute reads 0 but is no result.
    bool IsKinoraValueComputed(int variableId) const;
    void ComputeKinora(std::string& warnings);
    void ComputeKinoraIndexes(std::string& warnings);
    void PrepareKinora(std::string& warnings);
    // The estimated biological age held between 30 (or the age of someone
    // younger) and 100.
    static double LimitBiologicalAge(double estimate, double age);
    void GetKinoraPredictedValues(double& restingEnergy, double& predictedFVC, double& predictedVO2Max,
                                  double& predictedMaxWork) const;

    // Markers, read directly by the callers.
    float GetMaxVO2() const { return m_constants.MaxVO2; }
    float GetMaxHR() const { return m_constants.MaxHRCalc; }
    float GetRestHR() const { return m_constants.RestHR; }
    float GetMaxVO2Time() const { return m_constants.MaxVO2_TimeCalc; }
    float GetMaxWork() const { return m_maxWork; }
    float GetMaxWorkTime() const { return m_maxWorkTime; }
    int GetMaxVO2Breath() const { return m_maxVO2Breath; }
    int GetMaxWorkBreath() const { return m_maxWorkBreath; }
    int GetStoredExerciseStartBreath() const { return m_exerciseStartBreath; }
    int GetStoredRecoveryStartBreath() const { return m_recoveryStartBreath; }
    int GetStoredWorkStartBreath() const { return m_workStartBreath; }
    // The measured values the test holds none of, as a mask: it changes
    // when a new breath brings one, and every row with it.
    uint32_t GetUnmeasuredValues() const { return m_unmeasuredValues; }

private:
    // The calc number of every column, in column order.
    static constexpr std::array<int16_t, CALC_COUNT> COLUMN_CALCS = []
    {
        std::array<int16_t, CALC_COUNT> calcs{};
        int column = 0;
        auto range = [&](int first, int last)
        {
            for (int calc = first; calc <= last; ++calc)
                calcs[column++] = static_cast<int16_t>(calc);
        };
        range(1, 74);
        range(77, 106);
        range(112, 132);
        range(136, 140);
        for (int calc : {142, 144, 145, 585})
            calcs[column++] = static_cast<int16_t>(calc);
        range(150, 153);
        for (int calc : {157, 158, 165})
            calcs[column++] = static_cast<int16_t>(calc);
        range(169, 176);
        for (int calc : {179, 180})
            calcs[column++] = static_cast<int16_t>(calc);
        range(182, 196);
        for (int calc : {198, 199, 197})
            calcs[column++] = static_cast<int16_t>(calc);
        range(200, 222);
        for (int calc : {514, 516, 517, 518, 523, 524, 525, 526, 528, 529, 530, 532, 539, 550, 554, 556,
                         557, 558, 559, 565, 566, 567, 568, 569, 581, 582, 583, 584, 586, 540, 223, 224})
            calcs[column++] = static_cast<int16_t>(calc);
        return calcs;
    }();

    // Column of every calc number, -1 for numbers without one.
    static constexpr std::array<int16_t, MAX_CALC_NUMBER + 1> CALC_COLUMNS = []
    {
        std::array<int16_t, MAX_CALC_NUMBER + 1> columns{};
        for (auto& column : columns)
            column = -1;
        for (int column = 0; column < CALC_COUNT; ++column)
            columns[COLUMN_CALCS[column]] = static_cast<int16_t>(column);
        return columns;
    }();
    static_assert(COLUMN_CALCS[CALC_COUNT - 1] == 224, "the calc table has 224 columns");

    // The constants the calcs draw on, named as GetConstantValue names them.
    struct Constants
    {
        float PH2OVol = 0.0F;
        float PH2OVolFMTemp = 0.0F;
        float ATPSToATPD = 0.0F;
        float ATPDSTPDElevTemp = 0.0F;
        float STPDToBTPS = 0.0F;
        float MTPSToATPS = 0.0F;
        float MTPSToBTPS = 0.0F;
        float WtKGCalc = 0.0F;
        float secondWeightKg = 0.0F;
        float HtCMCalc = 0.0F;
        float AgeCalc = 0.0F;
        float SexCalc = 0.0F;
        float RoomTempCalc = 0.0F;
        float DeadSpcCalc = 0.0F;
        float mechanicalDeadSpace = 0.0F;
        float BarPressCalc = 0.0F;
        float MaxVO2 = 0.0F;
        float MaxHRCalc = 0.0F;
        float MVVCalc = 0.0F;
        float ICCalc = 0.0F;
        float FEV1 = 0.0F;
        float FVC = 0.0F;
        float PredMVO2Calc = 0.0F;
        float PredMaxHRCalc = 0.0F;
        float ATTime = 0.0F;
        float PredMSysCalc = 0.0F;
        float PredMRPPCalc = 0.0F;
        float RestHR = 0.0F;
        float MaxVO2_TimeCalc = 0.0F;
        float RmDenseCalc = 0.0F;
        float ArgConcCalc = 0.0F;
        float N2GMW = 0.0F;
        float O2GMW = 0.0F;
        float CO2GMW = 0.0F;
        float ArgGMW = 0.0F;
        float H2OGMW = 0.0F;
        float MouthTempCalc = 0.0F;
        float StartExerCalc = 0.0F;
        float recoveryStart = 0.0F;
        float HBBMRDayCalc = 0.0F;
        float FlieshBMRCalc = 0.0F;
        float BSAm2 = 0.0F;
        float PredVECalc = 0.0F;
        float flowTemperature = 0.0F;
        float predictedFVC = 0.0F;
        float predictedFEV1 = 0.0F;
    };

    std::vector<Row>& Rows() { return m_readSourceRows ? m_sourceRows : m_workingRows; }
    const std::vector<Row>& Rows() const { return m_readSourceRows ? m_sourceRows : m_workingRows; }
    static Row EmptyRow();
    // A stored value as a cell, never an infinity.
    // Every formula's result passes here: inline.
    // A value past the cell's range either way is no value, as a NaN.
    static float NarrowToCell(double value)
    {
        if (!(std::abs(value) < static_cast<double>(FLT_MAX)))
            return EMPTY;
        return static_cast<float>(value);
    }

    // Building the source rows.
    void BuildSourceRows();
    bool IsExcludedBreath(int record) const;
    bool KeepBreath(int row) const;
    static int ChannelToCalc(int channelId);
    void ApplyTestCalcFlags();
    void ComputeEveryCalc(int row);
    void RecomputeRows(bool secondPass, int firstRow);
    // The markers of the working rows; the scans of the rows before
    // firstChangedRow stand as the last search left them.
    void FindMarkers(int firstChangedRow);

    // Calc formulas.
    // The cell of a calc at a row computed and stored; apart from
    // CalcValue, so that its many reads of cells already computed set up
    // nothing a formula needs.
    float ComputeCell(int row, int calc);
    float ComputeFormula(int row, int calc);
    double ExerciseRowsSum(int row, int calc, double increment);
    double Regression(int row, int ySumCalc, int crossSumCalc);
    // The exercise regression of a value on heart rate, from its sums,
    // evaluated at the predicted maximum heart rate; EMPTY without that
    // rate or without a spread of heart rates to fit.
    double AtPredictedMaxHeartRate(double samples, double sumX, double sumXX, double sumY,
                                   double sumXY) const;
    // Whether an input the calc cannot do without is missing: a predicted
    // value, a lung value of another test, a marker of this test or a blood
    // value not measured. Such a calc is EMPTY, whatever its formula would
    // make of a 0. A calc it checks is listed beside it, in the table
    // asked first.
    bool LacksInput(int row, int calc);
    // The measured values (heart rate, work, saturations, blood pressures)
    // that the source rows from firstRow on hold no value of, among those
    // of the mask: a device never connected records 0 on every breath.
    uint32_t UnmeasuredValues(int firstRow, uint32_t candidates) const;
    // Marks the measured values of the mask missing, with every calc
    // computed from them, and empties their cells in the source rows from
    // firstRow on.
    void SetUnmeasuredValues(uint32_t values, int firstRow);
    // Whether a new source row holds a measured value the test lacked so
    // far; when it does not, its cells of them stay empty. Reads that row
    // alone.
    bool BringsUnmeasuredValue(int row);
    // Whether a breath came before the exercise start: without one the
    // test has no rest to read.
    bool HasRestBreath() const;
    // A value derived from inputs: EMPTY when one of them is missing,
    // otherwise what compute makes of them.
    template <typename Compute>
    static double FromInputs(std::initializer_list<double> inputs, Compute compute)
    {
        for (double input : inputs)
            if (IsMissingInput(input))
                return EMPTY;
        return compute();
    }
    double SmoothedHeartRate(int row);
    bool IsExerciseRow(int row) const;
    bool IsWorkRow(int row) const;
    // Where the exercise sums start: the row before the exercise start, the
    // last rest row; when that window holds no breath, the last row before
    // it that does.
    int LastRestRow() const { return PreviousRowWithBreaths(m_exerciseStartBreath + 1); }
    // The samples of the exercise sums at a row: the rows from the last rest
    // row that hold breaths, row 0 too when the sums start there.
    double ExerciseSamples(int row) const;
    double Previous(int row, int calc);
    // Whether the row holds a breath from before the given second: a window
    // holding Start Rec holds exercise breaths when one came before it.
    bool HoldsBreathBefore(int row, int seconds) const;
    // A search for where a value falls to or below a level passes over a
    // window without a breath: it reads 0 but is no crossing.
    bool SkipsEmptyWindow(int row) const { return row >= 1 && !HoldsBreaths(row); }

    // What each working row holds, kept as the rows are built: whether a
    // breath fell into its window and the time of its first one, the last
    // row at or before it that holds breaths (row 0 always counts), how
    // many rows from row 1 up to it hold breaths and the latest whole second
    // those rows reach.
    struct RowBreaths
    {
        bool holdsBreaths = true;
        float firstBreathTime = 0.0F;
        int lastRowWithBreaths = 0;
        int rowsWithBreaths = 0;
        int secondsReached = INT_MIN;
    };
    // A working row as an averaging makes it, with what it holds.
    struct AveragedRow
    {
        Row values{};
        bool holdsBreaths = true;
        float firstBreathTime = 0.0F;
    };
    // Every change to the working rows goes through these, so that what
    // the rows hold stays in step with them.
    void ClearWorkingRows();
    void AppendWorkingRow(const Row& row, bool holdsBreaths, float firstBreathTime);
    void TruncateWorkingRows(int rowCount);
    // Brings what the rows hold up to date from a row replaced in place.
    void IndexRowsWithBreaths(int firstRow);
    // The same for the seconds the source rows reach.
    void IndexSourceTimes(int firstRow);
    // Keeps what is kept of the current row set in step with rows whose
    // cells were written in place from firstRow on.
    void IndexChangedRows(int firstRow);
    float SourceTime(int row) const;

    // Averaging.
    void ApplyAveraging();
    void CopySourceToWorkingRows();
    void RebuildWorkingRows(const std::vector<AveragedRow>& records);
    // Averages each row from the first, or in real time only the last once
    // the source rows reach the minimum.
    void AverageRows(void (QVXGXDerivedData::*averageRow)(int), bool realTime, int realTimeMinimum,
                     int firstRow);
    void AverageRunning8(bool realTime);
    void AverageMiddleFiveOfSeven(bool realTime);
    void AverageMedianOfSeven(bool realTime);
    void AverageRunning8Row(int row);
    void AverageMiddleFiveOfSevenRow(int row);
    void AverageMedianOfSevenRow(int row);
    void AverageTime();
    void AverageDataWindows();
    void AverageSecondBySecond();
    void AverageTimeWindow40();
    Row WorkingRowFromRecord(const Row& record) const;
    Row SourceRowWithoutRecomputed(int row) const;

    // The bins of time averaging: a step, a span, and as many bins as the
    // last breath time needs.
    struct TimeBins
    {
        double step = 0.0;
        double span = 0.0;
        double lastTime = 0.0;
        int count = 0;
    };
    bool FindTimeBins(TimeBins& bins, bool report) const;
    // The records of the bins from firstBin on; cursor is the first source
    // row after the bins before it.
    void AppendTimeBinRecords(const TimeBins& bins, int firstBin, int cursor,
                              std::vector<AveragedRow>& records) const;
    AveragedRow DataWindowRecord(double start, double end) const;
    // Ten-second records of the interpolated per-second values.
    struct SecondRecords
    {
        double firstTime = 0.0;
        int secondCount = 0;
        int recordCount = 0;
        // The leading records before the first breath's decade, dropped.
        int dropped = 0;
    };
    bool FindSecondRecords(SecondRecords& layout, bool report) const;
    // The records from firstRecord on, from the breath pairs that start at
    // firstPairRow or later.
    void AppendSecondRecords(const SecondRecords& layout, int firstRecord, int firstPairRow,
                             std::vector<AveragedRow>& records) const;
    void FindNearestSourceRows(int row, bool ordered, int take, std::vector<int>& nearest,
                               std::vector<int>& all) const;
    void AverageNearestSourceRows(int row, const std::vector<int>& nearest, int take);
    // The window last averaged, whose rows a row of the same window copies.
    struct WindowAverages
    {
        std::vector<int> window;
        std::vector<int> previousWindow;
        int previousRow = -1;
    };
    void AverageWindow(int row, const std::vector<int>& nearest, int take, WindowAverages& windows);

    // A new breath averaged into the rows built before it; each answers the
    // first working row that changed, or -1 when the rows must be rebuilt.
    bool CanExtendWorkingRows() const;
    int ExtendTimeBins();
    int ExtendDataWindows();
    int ExtendSecondRecords();
    int ExtendTimeWindow40();
    void RebuildForNewBreath(int type);
    void RememberWorkingRowsLayout();
    // Empties and computes one calc in the rows before endRow.
    void RecomputeCalc(int calc, int endRow);

    // Events and markers.
    struct EventValue
    {
        int elapsedSeconds = 0;
        int calc = 0;
        float value = 0.0F;
        // Entered events and blood samples may fill the whole test of a
        // metabolic script; NICO results never do.
        bool wholeTestSource = true;
    };
    std::vector<EventValue> CollectEventValues() const;
    // The first row from row 1 whose time, rounded, reaches the seconds; -1
    // when none does. Answered from the seconds kept as the rows are built.
    int FirstRowReachingTime(int seconds) const;
    // The breath of the first row, walking down from downFrom (direction
    // -1) or up from upFrom (direction 1), whose calc is at most (down) or
    // at least (up) the value; none when no row is.
    std::optional<int> SearchRows(int calc, int downFrom, int upFrom, double value, int direction) const;
    bool IsInitializedQuery(const char* message) const;
    // The row of the largest fat oxidation and the first row at or below it
    // that is down to 80 % of it; false when the peak is 0.
    bool FindFatPeak(int& peakRow, int& lowRow) const;
    double FatZoneMean(int variableId) const;
    int LastFatBreath() const;
    double Ratio(double numerator, double denominator) const;

    // Threshold detection methods.
    int DetectATDefault();
    int DetectATByFatOxidation();
    int DetectATByRERCrossing();
    // The source rows of the exercise's ramp: from the first breath at
    // Start Exercise to the last breath whose work still rises (the
    // largest VO2's when work was never measured), never past Start Rec.
    // Empty (last < first) without an exercise breath.
    struct RampRows
    {
        int first = 1;
        int last = 0;
    };
    RampRows FindRampRows() const;
    // A source row's cell, 0 when empty.
    double SourceValue(int row, int calc) const;
    // The first source row (a breath, never row 0) whose rounded time
    // reaches the seconds; -1 when none does.
    int SourceRowReachingTime(int seconds) const;
    // The working row that holds the breath of a source row; -1 when no row
    // does (a window that leaves it out, or a row not built yet).
    int WorkingRowHolding(int sourceRow) const;
    // Whether a breath of the record that the source rows leave out (an
    // exclusion, a breath filter) reaches the seconds before the source row
    // that reaches them.
    bool LeftOutBreathReaches(int seconds, int sourceRow) const;
    // The working row, as a breath, holding the breath stored as seconds.
    int MomentBreath(int32_t seconds) const;

    // The GX record's fields the calcs read.
    const QVXPascalGXRecord* Record() const;

    Constants m_constants;
    std::array<double, KINORA_LAST_ID - KINORA_FIRST_ID + 1> m_kinoraResults{};
    std::array<bool, KINORA_LAST_ID - KINORA_FIRST_ID + 1> m_kinoraComputed{};
    double m_kinoraRestingVO2 = 0.0;
    float m_maxWork = 0.0F;
    float m_maxWorkTime = 0.0F;
    int m_maxVO2Breath = 0;
    int m_maxWorkBreath = 0;
    int m_exerciseStartBreath = 0;
    // Held while rows are recomputed: their times and count stay put, and
    // heart-rate reserve asks for the exercise start on every row.
    std::optional<int> m_passExerciseStart;
    int m_recoveryStartBreath = 0;
    int m_workStartBreath = 0;
    // The test's Start Exercise and Start Rec seconds the rows were last
    // computed whole with: a mark set during a run is read by every row.
    std::pair<int32_t, int32_t> m_computedMarks{0, 0};
    bool m_readSourceRows = false;
    std::vector<Row> m_workingRows;
    std::vector<RowBreaths> m_rowBreaths;
    std::vector<Row> m_sourceRows;
    // The latest whole second source rows 1 up to each one reach.
    std::vector<int> m_sourceSecondsReached;
    // The marker searches as they stood after each working row: the largest
    // heart rate, work and VO2 so far and their rows, -1 before one is found.
    // The VO2 search starts at the row after the exercise start, kept below.
    struct MarkerScan
    {
        float maxHeartRate = -EMPTY;
        int maxHeartRateRow = -1;
        float maxWork = -EMPTY;
        int maxWorkRow = -1;
        float maxVO2 = -EMPTY;
        int maxVO2Row = -1;
    };
    std::vector<MarkerScan> m_markerScans;
    int m_markerScansVO2First = 0;
    bool m_computed = false;
    QVXAvgType m_avgType;
    const QVXGXSourceData* m_sourceData = nullptr;
    const QVXMenSourceData* m_eventData = nullptr;
    const QVXPatient* m_patient = nullptr;
    const QVXVisit* m_visit = nullptr;
    const QVXGXTest* m_GXTest = nullptr;
    bool m_initialized = false;
    bool m_omitExcluded = true;
    // The source rows' times never fall from one row to the next.
    bool m_sourceTimesOrdered = false;
    // What the working rows were last built with, so that a new breath can
    // extend them instead of rebuilding them.
    bool m_workingRowsBuilt = false;
    QVXAvgType m_workingRowsAverage;
    std::vector<std::pair<int32_t, int32_t>> m_workingRowsDataWindows;
    // The measured values the test holds no value of (a mask over the
    // table of measured values) and the columns computed from them.
    uint32_t m_unmeasuredValues = 0;
    std::array<bool, CALC_COUNT> m_unmeasuredColumns{};
    // The flags of the test this object was initialized for.
    std::array<CalcFlags, CALC_COUNT> m_calcFlags{};

    static std::atomic<int> s_ATMethod;
    static std::atomic<int> s_avgExternalDevices;
};
