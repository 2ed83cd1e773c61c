/*
 * Gives PF values of a visit, singly or as a row of delimited text. Each read needs initialized
 * units, loaded variable definitions and a visit, and takes its numbers from GetPFValue. Delimiter
 * and decimal places are kept between calls, so they must be set before a row is asked for; the
 * same delimiter splits the column list and joins the cells.
 */
#include "CQVXExCalc.h"

#include "QVXGlobalHelpers.h"
#include "QVXPatientFile.h"
#include "QVXVisit.h"

#include <cfloat>

namespace
{
constexpr int32_t supplementalOxygenId = 999;
// Column ids above this are data types; at or below it, parameter ids.
constexpr int32_t lastParameterId = 10100;
} // namespace

// Common gate of the two single-value getters, which stop on anything but S_OK and pass it on. A
// caller without the view right finds 0.0 and an empty text rather than old values.
HRESULT CQVXExCalc::PFValueOutputs(double* dValue, std::string* bstrSupplementalO2)
{
    if (dValue == nullptr || bstrSupplementalO2 == nullptr)
        return E_POINTER;
    if (!CheckViewRight())
    {
        *dValue = 0.0;
        bstrSupplementalO2->clear();
        return E_ACCESSDENIED;
    }
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    // The value lookup needs the definitions; their errors reach the caller.
    return LoadVariables();
}

HRESULT CQVXExCalc::GetPFParamByCurrent(int32_t nParamID, int32_t nPFDataType, double* dValue,
                                        std::string* bstrSupplementalO2)
{
    if (HRESULT result = PFValueOutputs(dValue, bstrSupplementalO2); result != S_OK)
        return result;
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    std::string text;
    *dValue = GetPFValue(nParamID, nPFDataType, *visit, text);
    *bstrSupplementalO2 = text;
    return S_OK;
}

HRESULT CQVXExCalc::GetPFParamByVisitID(int32_t lVisitID, int32_t nParamID, int32_t nPFDataType,
                                        double* dValue, std::string* bstrSupplementalO2)
{
    if (HRESULT result = PFValueOutputs(dValue, bstrSupplementalO2); result != S_OK)
        return result;
    QVXVisit* visit = nullptr;
    if (m_currentPatientFile != nullptr)
    {
        QVXVisitsCollection& visits = m_currentPatientFile->GetVisits();
        // The visit need not be the current one. The search ends at the first matching key, as
        // visit is then no longer null.
        for (int index = 0; index < visits.GetCount() && visit == nullptr; ++index)
        {
            if (visits.GetItemAs(index)->GetKey().GetLongKey() == lVisitID)
                visit = visits.GetItemAs(index);
        }
    }
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    std::string text;
    *dValue = GetPFValue(nParamID, nPFDataType, *visit, text);
    *bstrSupplementalO2 = text;
    return S_OK;
}

HRESULT CQVXExCalc::GetPFRow(int32_t nVarID, const std::string& bstrColumn, std::string* bstrRow)
{
    if (HRESULT result = GatedTextOutput(bstrRow); result != S_OK)
        return result;
    if (!m_unitsInitialized)
        return ReportError(EXCALC_ERR_UNITS_NOT_INITIALIZED);
    QVXVisit* visit = CurrentVisit();
    if (visit == nullptr)
        return ReportError(EXCALC_ERR_NO_VISIT);
    if (HRESULT result = LoadVariables(); FAILED(result))
        return result;

    m_PFColumns = ParseIds(bstrColumn, m_PFDelimiter);
    // The first column decides for the whole row. With columns 10101 and 10104 and nVarID 5 the
    // front is above 10100, so the kind is 1 and the cells show parameter 5 in two data types.
    // With columns 5 and 6 and nVarID 10101 the kind is 0 and they show two parameters in one data
    // type.
    if (!m_PFColumns.empty())
        m_PFColumnKind = m_PFColumns.front() > lastParameterId ? 1 : 0;

    std::vector<std::string> cells;
    cells.reserve(m_PFColumns.size());
    for (int32_t column : m_PFColumns)
    {
        const int32_t paramId = m_PFColumnKind == 0 ? column : nVarID;
        const int32_t dataType = m_PFColumnKind == 0 ? nVarID : column;
        std::string text;
        float value = static_cast<float>(GetPFValue(paramId, dataType, *visit, text));
        RoundFloatToDecimals(value, m_PFDecimalPlaces);
        // FLT_MAX marks a value that is not there; its empty cell keeps the later cells in their
        // columns.
        if (paramId == supplementalOxygenId)
            cells.push_back(text);
        else if (value != FLT_MAX)
            cells.push_back(FormatLocaleDecimal(m_PFDecimalPlaces, value, false));
        else
            cells.emplace_back();
    }
    *bstrRow = JoinCells(cells, m_PFDelimiter);
    return S_OK;
}

HRESULT CQVXExCalc::SetPFDelimeter(const std::string& bstrDelimeter)
{
    // Only the first character counts, so "; " sets ';'.
    if (bstrDelimeter.empty())
        return ReportError(EXCALC_ERR_DELIMITER);
    m_PFDelimiter = bstrDelimeter[0];
    return S_OK;
}

HRESULT CQVXExCalc::SetPFDecimalPlaces(int32_t nDecimalPlaces)
{
    if (nDecimalPlaces < 0)
        return ReportError(EXCALC_ERR_DECIMAL_PLACES, nDecimalPlaces);
    m_PFDecimalPlaces = nDecimalPlaces;
    return S_OK;
}
