/*
 * Stands in for the calculation server in tests and answers from a plain list of efforts. A test
 * fills the list with Add and sets the public fields; the code under test then sets a filter, asks
 * for the count and reads each effort by index. The filter arguments are only recorded and do not
 * select among the efforts, and only the test type can turn a request away. Getters check the
 * index and leave their outputs untouched when they fail.
 */
#pragma once

#include "QVXOleDateTime.h"
#include "fvc/FVCStubExCalc.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// A calculation server holding the filtered efforts of a visit, each a
// time, a test mode, up to two blobs and one variable's value. It counts
// the filter calls and keeps the arguments of the last one; with a test
// type set, a filter for another type is refused and finds nothing.
class FilteredEffortsServer : public FVCStubExCalc
{
public:
    // One row of the list; its position there is the index the getters take.
    struct Effort
    {
        QVXOleDateTime time;
        int32_t testMode = 0;
        std::vector<uint8_t> blob1;
        std::vector<uint8_t> blob2;
        double value = 0.0;
    };

    // With this value every test type is served.
    static constexpr int32_t AnyTestType = -1;
    int32_t testType = AnyTestType;
    // The variable whose value each effort holds; -1: the server has none.
    int32_t valueVariable = -1;
    // Kept in the order of the Add calls; nothing here sorts by time.
    std::vector<Effort> efforts;
    int filterCalls = 0;
    std::vector<int32_t> lastFilter;
    int32_t hasVisitData = 1;

    void Add(const QVXOleDateTime& time, int32_t testMode, std::vector<uint8_t> blob1,
             std::vector<uint8_t> blob2 = {}, double value = 0.0)
    {
        efforts.push_back({time, testMode, std::move(blob1), std::move(blob2), value});
    }

    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override
    {
        // Shares ownership of one client; a second call replaces the first.
        m_client = client;
        return S_OK;
    }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override
    {
        // Drops whichever client is held, without comparing it with the argument.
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
        // Counted and recorded before the type is checked, so a refused filter shows up in both
        // fields as well.
        ++filterCalls;
        lastFilter = {type, pred, pre, chlg, post, stage, allSelected, all, allSelectedPre, allSelectedPost};
        return Serves(type) ? S_OK : E_NOTIMPL;
    }
    HRESULT GetFilteredEffortCount(int32_t type, int32_t* count) override
    {
        *count = Serves(type) ? int32_t(efforts.size()) : 0;
        return S_OK;
    }
    HRESULT GetFilteredEffortTime(int32_t, int32_t index, QVXOleDateTime* date) override
    {
        // The type is ignored here and in the getters below; only the count and the filter call
        // depend on it.
        if (!Holds(index))
            return E_POINTER;
        *date = efforts[size_t(index)].time;
        return S_OK;
    }
    HRESULT GetFilteredEffortTestMode(int32_t, int32_t index, int32_t* mode) override
    {
        if (!Holds(index))
            return E_POINTER;
        *mode = efforts[size_t(index)].testMode;
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobSizes(int32_t, int32_t index, int32_t* size1, int32_t* size2,
                                       int32_t* size3) override
    {
        // These sizes let the caller size its buffers before it asks for the blobs. The third blob
        // is reported as empty.
        if (!Holds(index))
            return E_POINTER;
        *size1 = int32_t(efforts[size_t(index)].blob1.size());
        *size2 = int32_t(efforts[size_t(index)].blob2.size());
        *size3 = 0;
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobs(int32_t, int32_t index, std::vector<uint8_t>* blob1,
                                   std::vector<uint8_t>* blob2, std::vector<uint8_t>*) override
    {
        if (!Holds(index))
            return E_POINTER;
        // The buffers must already have their size, because CopyInto never enlarges them.
        CopyInto(efforts[size_t(index)].blob1, blob1);
        CopyInto(efforts[size_t(index)].blob2, blob2);
        return S_OK;
    }
    HRESULT GetFilteredEffortPFParam(int32_t, int32_t variable, int32_t index, double* value) override
    {
        // Tested before the index, so a server without a variable gives E_NOTIMPL even for an
        // index it does not hold. With one set, any other variable succeeds and reads 0.
        if (valueVariable < 0)
            return E_NOTIMPL;
        if (!Holds(index))
            return E_POINTER;
        *value = variable == valueVariable ? efforts[size_t(index)].value : 0.0;
        return S_OK;
    }

private:
    bool Serves(int32_t type) const { return testType == AnyTestType || type == testType; }
    // The negative test comes first, as the getters convert the index to size_t, where -1 would
    // become a huge number.
    bool Holds(int32_t index) const { return index >= 0 && index < int32_t(efforts.size()); }
    static void CopyInto(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* target)
    {
        // Copies the shorter of the two lengths: 10 bytes into a buffer of 4 give the first 4, and
        // 4 bytes into a buffer of 10 leave the last 6 unchanged. A null target is skipped.
        if (target != nullptr)
            std::copy_n(bytes.begin(), std::min(bytes.size(), target->size()), target->begin());
    }

    std::shared_ptr<IQVXExCalcClient> m_client;
};
