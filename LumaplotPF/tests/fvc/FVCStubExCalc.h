/*
 * Answers every HRESULT call of the interface with the same failure, reading no argument and
 * writing through no pointer. A caller therefore finds its output variables exactly as it left
 * them and has to go by the result. The single call with another answer, GetLastException, returns
 * a reference to an exception object held here. Nothing is remembered between calls and no order
 * is needed, so a derived class starts without hidden state and must keep for itself whatever one
 * of its answers needs from an earlier call.
 */
#pragma once

#include "IQVXExCalc.h"

// A calculation server that answers E_NOTIMPL to everything; tests derive
// from it and answer the calls they exercise.
class FVCStubExCalc : public IQVXExCalc
{
public:
    // Returns the member itself and not a copy: the reference holds as long as the server lives,
    // and a later change by a derived class shows through it.
    const QVXExCalcException& GetLastException() const override { return m_exception; }
    // The parameters are unnamed because none is used. An override in a test has to repeat the
    // types exactly; with int32_t in place of one int16_t, the override keyword makes it a compile
    // error and not a silent second function.
    HRESULT SetUnits(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) override
    {
        return E_NOTIMPL;
    }
    // Closing fails like everything else, so code that checks the result of its tidying up sees an
    // error here too.
    HRESULT CloseDatabase() override { return E_NOTIMPL; }
    HRESULT RegisterOrRevokeActiveObject(int32_t) override { return E_NOTIMPL; }
    HRESULT UpdateDefaultDictionaryLastModified() override { return E_NOTIMPL; }
    HRESULT UpdateDictionaryLastModified() override { return E_NOTIMPL; }
    // Example: a caller's flag set to -1 is still -1 afterwards. It says neither yes nor no.
    HRESULT IsSharedDatabase(int32_t*) override { return E_NOTIMPL; }
    HRESULT OpenPatientDatabase(int32_t) override { return E_NOTIMPL; }
    HRESULT ClosePatientDatabase() override { return E_NOTIMPL; }
    HRESULT SetPatientDatabaseType(int32_t) override { return E_NOTIMPL; }
    // Failing is not the same as having no data. To play a visit without data, a test has to write
    // 0 and return S_OK.
    HRESULT HasVisitData(int32_t*) override { return E_NOTIMPL; }
    HRESULT LoadPatientFile(const std::string&, int32_t) override { return E_NOTIMPL; }
    HRESULT LoadPatientFileByIDNum(const std::string&, int32_t) override { return E_NOTIMPL; }
    // The caller's pointer is not even set to null, so it needs to be null before the call if it
    // is looked at afterwards.
    HRESULT GetPatientFile(QVXPatientFile**) override { return E_NOTIMPL; }
    // The pointer is not kept. The caller's object stays its own, and there is nothing for the
    // detach call to let go.
    HRESULT AttachExistingPatientFile(QVXPatientFile*) override { return E_NOTIMPL; }
    HRESULT DetachExistingPatientFile() override { return E_NOTIMPL; }
    // Selects nothing. A test that moves between visits has to hold the current one itself, and
    // give the same effect to the call by date if its subject uses both.
    HRESULT SetCurrentVisit(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetCurrentVisitByDate(const QVXOleDateTime&) override { return E_NOTIMPL; }
    HRESULT GetCurrentVisit(QVXVisit**) override { return E_NOTIMPL; }
    HRESULT GetVisitCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetAge(double*) override { return E_NOTIMPL; }
    // The one value of this group that is not a double. An override must write an int16_t, which
    // is all the room the caller's variable has.
    HRESULT GetSex(int16_t*) override { return E_NOTIMPL; }
    HRESULT GetHeight(double*) override { return E_NOTIMPL; }
    HRESULT GetWeight(double*) override { return E_NOTIMPL; }
    HRESULT LoadVisitCalData() override { return E_NOTIMPL; }
    // The shared pointer comes by value and is let go on return, so this server neither keeps the
    // client alive nor ever calls it. A test that sends notifications has to store the pointer.
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override { return E_NOTIMPL; }
    // Takes a plain pointer, which carries no ownership. A derived class that keeps its clients
    // can compare it with get() of the stored shared pointers.
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override { return E_NOTIMPL; }
    HRESULT AddNewBreath() override { return E_NOTIMPL; }
    HRESULT RedrawGXGraphs() override { return E_NOTIMPL; }
    HRESULT RTMarkExerciseStart() override { return E_NOTIMPL; }
    HRESULT RTMarkRecoveryStart() override { return E_NOTIMPL; }
    // Writes no number back, so a caller that skips the result would go on with whatever its
    // variable held.
    HRESULT AddGXCalc(int32_t*) override { return E_NOTIMPL; }
    HRESULT RemoveGXCalc(int32_t) override { return E_NOTIMPL; }
    HRESULT InitializeGXCalc(int32_t) override { return E_NOTIMPL; }
    HRESULT ComputeGXCalc(int32_t, int32_t, int32_t, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT NewGXBreathAdded() override { return E_NOTIMPL; }
    HRESULT GetGXBreathCount(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXWorkStartBreath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXMaxWorkBreath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXMaxVO2Breath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXATBreath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXRCBreath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXRER1Breath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXExerciseStartBreath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXRecoveryStartBreath(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXBreathIndexFromTime(int32_t, int16_t, int32_t*) override { return E_NOTIMPL; }
    // The values come back as float here but as double in GetGXBxBData. The two pointer types do
    // not convert into each other, so an answer written for one cannot simply be copied to the
    // other.
    HRESULT GetGXSummaryData(int32_t, int32_t, int32_t, int32_t*, float*) override { return E_NOTIMPL; }
    HRESULT GetTimeData(int32_t, int32_t, int32_t, int32_t*, float*) override { return E_NOTIMPL; }
    HRESULT GetGXBxBData(int32_t, int32_t, int32_t, double*) override { return E_NOTIMPL; }
    HRESULT GetGXConstantValue(int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT GetZoneData(int32_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetZoneRow(int32_t, int32_t, int32_t*, std::string*) override { return E_NOTIMPL; }
    HRESULT GetVariableCount(int16_t, int32_t*) override { return E_NOTIMPL; }
    // None of the outputs is touched, neither numbers nor strings. A test that answers this should
    // fill each one its subject reads, since S_OK tells the caller that they are set.
    HRESULT GetVariable(int32_t, int16_t, std::string*, int32_t*, double*, double*, double*, int16_t*,
                        int16_t*, std::string*, int32_t*, int32_t*, std::string*, int32_t*) override
    {
        return E_NOTIMPL;
    }
    // Has one more double at the end than GetVariable and does not forward to it. Overriding one
    // leaves the other failing, so a test has to answer the one its subject really calls.
    HRESULT GetVariable2(int32_t, int16_t, std::string*, int32_t*, double*, double*, double*, int16_t*,
                         int16_t*, std::string*, int32_t*, int32_t*, std::string*, int32_t*, double*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetGXPredictedValue(int32_t, double*) override { return E_NOTIMPL; }
    HRESULT GetEventCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetEvent(int32_t, int16_t*, std::string*) override { return E_NOTIMPL; }
    // The text and times are references to the caller's objects and are not copied. To check
    // events, a derived class has to copy them during the call.
    HRESULT AddEvent(const std::string&, const QVXOleDateTime&, const QVXOleDateTime&,
                     const std::string&) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetGXDataWindowCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXDataWindow(int16_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXDataExclusionCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXDataExclusion(int16_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetGXExerScript(std::string*, int16_t*, int16_t*, int16_t*, int16_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetGXScriptType(int32_t*) override { return E_NOTIMPL; }
    HRESULT SetVisitTrending(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetTrendVisit(int32_t, int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetPFTrendCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTrendCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTrendCount2(int32_t, int32_t, int32_t, int32_t, int32_t*) override { return E_NOTIMPL; }
    // The delimiter is not kept. A derived class that answers GetTrendData has to store it here,
    // or its rows may be separated differently from what the caller asked for.
    HRESULT SetTrendDelimeter(const std::string&) override { return E_NOTIMPL; }
    HRESULT SetTrendDecimalPlaces(int32_t) override { return E_NOTIMPL; }
    // The string is not emptied. A caller that reads several rows into one string and skips the
    // result would see the previous text again.
    HRESULT GetTrendData(int32_t, const std::string&, const std::string&, std::string*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetStageCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetStageCountWithData(int32_t*, const std::string&) override { return E_NOTIMPL; }
    HRESULT SetStageDelimeter(const std::string&) override { return E_NOTIMPL; }
    HRESULT SetStageDecimalPlaces(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT GetStageData(int32_t, int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT GetStageChange(int32_t, int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT GetTimeCount(const std::string&, int32_t*) override { return E_NOTIMPL; }
    HRESULT SetTimeDecimalPlaces(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetTimeDelimeter(const std::string&) override { return E_NOTIMPL; }
    HRESULT GetTimeRow(int32_t, int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT GetTimeChange(int32_t, int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SetTACols(int32_t, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT GetTARow(int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SetDecimalPlaces(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetDelimeter(int32_t, const std::string&) override { return E_NOTIMPL; }
    HRESULT SetTDCols(int32_t, const std::string&) override { return E_NOTIMPL; }
    HRESULT SetTDRows(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTDCount(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTDRow(int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SetTABCols(int32_t, const std::string&) override { return E_NOTIMPL; }
    HRESULT GetTABRow(int32_t, int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT CanPerformFunction(int32_t, int32_t*) override { return E_NOTIMPL; }
    // Fails without writing its output, so code under test must not take this for a successful
    // login. A signed-in user has to be played by a derived class.
    HRESULT Login(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT Logout(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT ChangePassword(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetCurrentUserID(std::string*) override { return E_NOTIMPL; }
    HRESULT GetCurrentRole(std::string*) override { return E_NOTIMPL; }
    HRESULT GetCurrentUserLogin(std::string*) override { return E_NOTIMPL; }
    HRESULT GetAutoLogoutTime(int32_t*) override { return E_NOTIMPL; }
    // A name of its own and not an overload, so overriding Login neither hides nor answers it.
    HRESULT Login2(const std::string&, const std::string&, int32_t, int32_t*, int32_t*) override
    {
        return E_NOTIMPL;
    }
    // The text is dropped. A test of what gets recorded has to override this and collect the
    // arguments, in the way FRCServer keeps demographicAsked.
    HRESULT AppendAuditRecord(int32_t, int32_t, int32_t, const std::string&) override { return E_NOTIMPL; }
    // Also owes the caller a string in its last parameter, which stays as it was passed.
    HRESULT AppendAuditRecordGetAuditGUID(int32_t, int32_t, int32_t, const std::string&,
                                          std::string*) override
    {
        return E_NOTIMPL;
    }
    HRESULT AppendAuditChangeRecord(const std::string&, int32_t, int32_t, int32_t, int32_t,
                                    const std::string&, const std::string&, const std::string&) override
    {
        return E_NOTIMPL;
    }
    HRESULT RunConsult(int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SaveConsultForCurrentVisit(const std::string&, const std::string&, int32_t, int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetConsultStatement(int32_t, std::string*, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetConsultStatementCount(int32_t*, int32_t) override { return E_NOTIMPL; }
    HRESULT StoreConsultStatements() override { return E_NOTIMPL; }
    HRESULT EditConsultStatement(int32_t, const std::string&, int32_t) override { return E_NOTIMPL; }
    HRESULT GetPFParamByCurrent(int32_t, int32_t, double*, std::string*) override { return E_NOTIMPL; }
    // Differs from the call above by one more int32_t. The integers are told apart by position
    // alone, so swapped arguments still compile.
    HRESULT GetPFParamByVisitID(int32_t, int32_t, int32_t, double*, std::string*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetPFRow(int32_t, const std::string&, std::string*) override { return E_NOTIMPL; }
    HRESULT SetPFDelimeter(const std::string&) override { return E_NOTIMPL; }
    HRESULT SetPFDecimalPlaces(int32_t) override { return E_NOTIMPL; }
    // FRCServer in the FRC control tests shows a working answer to a call of this form: it notes
    // the delimiter and ids, writes "752" to the string and returns S_OK.
    HRESULT GetDemographicData(const std::string&, int32_t, const std::string&, std::string*) override
    {
        return E_NOTIMPL;
    }
    // Has the same parameter types as the call by visit ID below. Only the name separates them, so
    // the compiler will not notice an answer written for the wrong one.
    HRESULT GetDemographicDataByVisitIndex(int32_t, const std::string&, int32_t, const std::string&,
                                           std::string*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetDemographicDataByVisitID(int32_t, const std::string&, int32_t, const std::string&,
                                        std::string*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetHISDemographicData(const std::string&, int32_t, std::string*, std::string*, std::string*,
                                  int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetDemographicLabel(int32_t, std::string*) override { return E_NOTIMPL; }
    HRESULT SetDemographicData(int32_t, const std::string&) override { return E_NOTIMPL; }
    // Ten integers of one type, told apart by position alone. The FRC pull test expects the test
    // type first, the Pre filter third and the challenge filter fourth: 5, 0, 0, 1 and then zeros.
    HRESULT SetEffortFilter(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetFilteredEffortCount(int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetFilteredEffortPFParam(int32_t, int32_t, int32_t, double*) override { return E_NOTIMPL; }
    HRESULT GetFilteredEffortTestMode(int32_t, int32_t, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetFilteredEffortTime(int32_t, int32_t, QVXOleDateTime*) override { return E_NOTIMPL; }
    // The vectors keep their old contents. For an effort without data a derived class has to empty
    // them and return S_OK, as a failure says something else.
    HRESULT GetFilteredEffortBlobs(int32_t, int32_t, std::vector<uint8_t>*, std::vector<uint8_t>*,
                                   std::vector<uint8_t>*) override
    {
        return E_NOTIMPL;
    }
    // Not derived from the blobs call. A test that answers both has to keep the sizes equal to the
    // lengths of the vectors it hands out.
    HRESULT GetFilteredEffortBlobSizes(int32_t, int32_t, int32_t*, int32_t*, int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetFilteredEffortProtocolStageData(int32_t, int32_t, double*, double*) override
    {
        return E_NOTIMPL;
    }
    // The marks are not kept, so a test that expects them to be saved has to copy the vector
    // during the call.
    HRESULT SetFilteredEffortPhaseMarks(int32_t, int32_t, const std::vector<int16_t>&) override
    {
        return E_NOTIMPL;
    }
    HRESULT LoadReportsVisitList(const QVXVisitListFilter&, int32_t*) override { return E_NOTIMPL; }
    // Four strings in a row are told apart only by position, so an override that fills them in
    // another order still compiles.
    HRESULT GetReportsVisitListEntry(int32_t, std::string*, std::string*, std::string*, std::string*,
                                     QVXOleDateTime*, int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetStaffCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetSiteCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetStaff(int32_t, std::string*, std::string*, std::string*, int32_t*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetSite(int32_t, std::string*, std::string*) override { return E_NOTIMPL; }
    HRESULT GetReviewStatus(int32_t, std::string*, int32_t*) override { return E_NOTIMPL; }
    HRESULT GetReviewStatusCount(int32_t*) override { return E_NOTIMPL; }
    HRESULT LoadTessalyVisitList(const std::string&, const QVXOleDateTime&, const QVXOleDateTime&, int32_t,
                                 const std::string&, const std::string&, const std::string&,
                                 int32_t*) override
    {
        return E_NOTIMPL;
    }
    // Outputs of the same type follow each other here too, with strings on both sides of the date.
    // Distinct texts in a test's answer make a mix-up visible.
    HRESULT GetTessalyVisitListEntry(int32_t, std::string*, std::string*, std::string*, QVXOleDateTime*,
                                     int32_t*, std::string*, std::string*, std::string*, std::string*,
                                     std::string*, int32_t*, std::string*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetGraphImagesBlob(std::vector<uint8_t>*) override { return E_NOTIMPL; }
    HRESULT GetGraphImagesBlobSize(int32_t*) override { return E_NOTIMPL; }
    HRESULT GetTessalyConfig(std::vector<uint8_t>*) override { return E_NOTIMPL; }
    HRESULT GetTessalyConfigSize(int32_t*) override { return E_NOTIMPL; }
    // Stores nothing, so GetTessalyConfig will not give these bytes back. A round trip needs both
    // calls, and the size call if it is used, answered from one stored vector.
    HRESULT StoreTessalyConfig(int32_t, const std::vector<uint8_t>&) override { return E_NOTIMPL; }

protected:
    // Protected so that a derived test can set what GetLastException reports. No method here
    // writes to it: a failing call leaves it as it was constructed, and the error is in the
    // returned code alone.
    QVXExCalcException m_exception;
};
