/*
 * Answers a control's requests from vectors the test fills in beforehand, in place of a real
 * calculation server. A reader sets the filter, asks for the count and then fetches the time, test
 * mode, blob sizes and blob of an effort by its index. The filter selects nothing: its arguments
 * are recorded, and the efforts stay as the test listed them. The test type decides the result of
 * the filter call and the count, whereas the calls by index ignore it and check just the range.
 */
#pragma once

#include "fvc/FVCStubExCalc.h"

#include <memory>
#include <vector>

// A calculation server holding the filtered efforts of one test, each a
// time, a test mode and one trace blob; it counts the filter calls and
// keeps the arguments of the last one.
class SingleBlobServer : public FVCStubExCalc
{
public:
    struct Effort
    {
        QVXOleDateTime time;
        int32_t testMode = 0;
        std::vector<uint8_t> blob;
    };

    // The one type this server has efforts for; for another type the filter call gives E_NOTIMPL
    // and the count is 0.
    int32_t testType = 0;
    std::vector<Effort> efforts;
    int filterCalls = 0;
    std::vector<int32_t> lastFilter;
    int32_t hasVisitData = 1;

    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override
    {
        m_client = client;
        return S_OK;
    }
    // Lets go of the held client whichever one is passed, since there is room for one.
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override
    {
        m_client.reset();
        return S_OK;
    }
    HRESULT HasVisitData(int32_t* b) override
    {
        *b = hasVisitData;
        return S_OK;
    }
    HRESULT SetEffortFilter(int32_t type, int32_t pred, int32_t pre, int32_t chlg, int32_t post,
                            int32_t stage, int32_t allSelected, int32_t all, int32_t allSelectedPre,
                            int32_t allSelectedPost) override
    {
        // Counted and recorded before the type is compared, so a refused call shows up in the test
        // as well.
        ++filterCalls;
        lastFilter = {type, pred, pre, chlg, post, stage, allSelected, all, allSelectedPre, allSelectedPost};
        return type == testType ? S_OK : E_NOTIMPL;
    }
    HRESULT GetFilteredEffortCount(int32_t type, int32_t* count) override
    {
        *count = type == testType ? int32_t(efforts.size()) : 0;
        return S_OK;
    }
    HRESULT GetFilteredEffortTime(int32_t, int32_t index, QVXOleDateTime* date) override
    {
        if (index < 0 || index >= int32_t(efforts.size()))
            return E_POINTER;
        *date = efforts[size_t(index)].time;
        return S_OK;
    }
    HRESULT GetFilteredEffortTestMode(int32_t, int32_t index, int32_t* mode) override
    {
        if (index < 0 || index >= int32_t(efforts.size()))
            return E_POINTER;
        *mode = efforts[size_t(index)].testMode;
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobSizes(int32_t, int32_t index, int32_t* size1, int32_t* size2,
                                       int32_t* size3) override
    {
        if (index < 0 || index >= int32_t(efforts.size()))
            return E_POINTER;
        *size1 = int32_t(efforts[size_t(index)].blob.size());
        *size2 = 0;
        *size3 = 0;
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobs(int32_t, int32_t index, std::vector<uint8_t>* blob1, std::vector<uint8_t>*,
                                   std::vector<uint8_t>*) override
    {
        if (index < 0 || index >= int32_t(efforts.size()))
            return E_POINTER;
        const std::vector<uint8_t>& bytes = efforts[size_t(index)].blob;
        // Fills no more than the caller's buffer holds: blob1 must already have the size reported
        // by GetFilteredEffortBlobSizes, and an empty vector stays empty although the result is
        // S_OK.
        std::copy_n(bytes.begin(), std::min(bytes.size(), blob1->size()), blob1->begin());
        return S_OK;
    }

private:
    std::shared_ptr<IQVXExCalcClient> m_client;
};
