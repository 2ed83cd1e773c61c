/*
 * Stands in for the calculation server in DLCO tests, answering from a plain list of efforts that
 * the test fills. A client registers, sets a filter, asks for the count and then fetches each
 * effort by index. The filter is recorded but not applied, so the whole list is always returned.
 */
#pragma once

#include "QVXOleDateTime.h"
#include "fvc/FVCStubExCalc.h"

#include <algorithm>
#include <memory>
#include <vector>

// A calculation server holding the filtered DLCO efforts of a visit: each
// a time, a test mode, its gas and SVC blobs (the first two) and its SVC.
class DLCOServer : public FVCStubExCalc
{
public:
    struct Effort
    {
        QVXOleDateTime time;
        int32_t testMode = 0;
        std::vector<uint8_t> gasBlob;
        std::vector<uint8_t> SVCBlob;
        double SVC = 0.0;
    };

    std::vector<Effort> efforts;
    // The ten filter arguments of the latest call, in parameter order; empty until a filter is
    // set.
    std::vector<int32_t> lastFilter;

    // Keeps one client and shares its ownership; a second registration replaces the first.
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override
    {
        m_client = client;
        return S_OK;
    }
    // Drops the held client whichever one is passed.
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override
    {
        m_client.reset();
        return S_OK;
    }
    HRESULT HasVisitData(int32_t* b) override
    {
        *b = 1;
        return S_OK;
    }
    HRESULT SetEffortFilter(int32_t type, int32_t pred, int32_t pre, int32_t chlg, int32_t post,
                            int32_t stage, int32_t allSelected, int32_t all, int32_t allSelectedPre,
                            int32_t allSelectedPost) override
    {
        lastFilter = {type, pred, pre, chlg, post, stage, allSelected, all, allSelectedPre, allSelectedPost};
        return S_OK;
    }
    HRESULT GetFilteredEffortCount(int32_t, int32_t* count) override
    {
        *count = int32_t(efforts.size());
        return S_OK;
    }
    // As in the other getters by index, at() throws for an index outside the list; a negative one
    // turns into a huge size_t and throws too.
    HRESULT GetFilteredEffortTime(int32_t, int32_t index, QVXOleDateTime* date) override
    {
        *date = efforts.at(size_t(index)).time;
        return S_OK;
    }
    HRESULT GetFilteredEffortTestMode(int32_t, int32_t index, int32_t* mode) override
    {
        *mode = efforts.at(size_t(index)).testMode;
        return S_OK;
    }
    // Gives the sizes a caller needs to prepare its buffers before GetFilteredEffortBlobs; the
    // third blob is always empty.
    HRESULT GetFilteredEffortBlobSizes(int32_t, int32_t index, int32_t* size1, int32_t* size2,
                                       int32_t* size3) override
    {
        *size1 = int32_t(efforts.at(size_t(index)).gasBlob.size());
        *size2 = int32_t(efforts.at(size_t(index)).SVCBlob.size());
        *size3 = 0;
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobs(int32_t, int32_t index, std::vector<uint8_t>* blob1,
                                   std::vector<uint8_t>* blob2, std::vector<uint8_t>*) override
    {
        const Effort& effort = efforts.at(size_t(index));
        // Fills the buffer as the caller sized it and never grows it: a blob of 100 bytes put into
        // a buffer of 60 delivers its first 60.
        std::copy_n(effort.gasBlob.begin(), std::min(effort.gasBlob.size(), blob1->size()), blob1->begin());
        std::copy_n(effort.SVCBlob.begin(), std::min(effort.SVCBlob.size(), blob2->size()), blob2->begin());
        return S_OK;
    }
    // The variable comes before the index here. Only variable 52 reads the effort; any other gives
    // 0.0 without checking the index.
    HRESULT GetFilteredEffortPFParam(int32_t, int32_t variable, int32_t index, double* value) override
    {
        *value = variable == 52 ? efforts.at(size_t(index)).SVC : 0.0;
        return S_OK;
    }

private:
    std::shared_ptr<IQVXExCalcClient> m_client;
};
