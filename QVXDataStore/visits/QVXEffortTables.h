#pragma once

// The tables that hold the efforts of the pulmonary-function tests: one
// table per test, one row per effort. Each table is described once, column
// by column, and one load and one store work from that description.

#include "QVXDbRow.h"
#include "QVXDbValue.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QVXSourceData;

// The common effort columns a table has besides its identity, owner,
// EffortTime and PFProtocolStageIndex.
enum QVXEffortCommonColumn : unsigned
{
    EffortKindColumn = 1u << 0,
    EffortSelectedColumn = 1u << 1,
    EffortArtificialColumn = 1u << 2,
    EffortManualColumn = 1u << 3,
    EffortRpLpColumn = 1u << 4,
    EffortCDUsColumn = 1u << 5,
    AllEffortCommonColumns = (1u << 6) - 1
};

// One column of an effort table beyond the common ones, and what it carries
// in the effort.
template <typename Effort> struct QVXEffortColumn
{
    enum class Kind
    {
        // A double variable of the effort, by its id.
        Variable,
        // Anything else, read and written by the column's own functions.
        Field,
        // A source-data blob of one of the effort's traces.
        Trace
    };

    std::string name;
    Kind kind = Kind::Variable;
    // Selected and read only when the load takes the traces.
    bool withTraces = false;
    int variableId = 0;
    // The effort keeps the variable in single precision.
    bool single = false;
    std::function<void(const QVXDbRow& row, const std::string& column, Effort& effort)> read;
    std::function<QVXDbValue(const Effort& effort)> write;
    std::function<QVXSourceData&(Effort& effort)> trace;
};

// A whole effort table.
template <typename Effort> struct QVXEffortTable
{
    std::string table;
    std::string idColumn;
    // PatVisitID for the tests of a visit, GXTestID for those taken during
    // a gas-exchange test.
    std::string ownerColumn = "PatVisitID";
    unsigned commonColumns = AllEffortCommonColumns;
    // Whether a row counts as selected for the filtered load; the selected
    // argument of the common part.
    std::string selectedCondition = "EffortSelected=1";
    std::function<int(const QVXDbRow& row)> selected;
    // Forced values of the common part for tables without the column.
    int manual = 0;
    // Whether each loaded effort is marked existing and not modified.
    bool markEffortsExisting = false;
    // The efforts of a gas-exchange test: no predicted placeholder, no
    // filtered load, every kind stored.
    bool gasExchange = false;
    bool orderedByTime = true;
    std::vector<QVXEffortColumn<Effort>> columns;
    // Rebuilds what an effort holds but its row does not, after its columns
    // were read.
    std::function<void(Effort& effort)> loaded;

    void Variables(std::initializer_list<std::pair<const char*, int>> variables, bool withTraces = false,
                   bool single = false)
    {
        for (const auto& [name, id] : variables)
        {
            QVXEffortColumn<Effort> column;
            column.name = name;
            column.kind = QVXEffortColumn<Effort>::Kind::Variable;
            column.withTraces = withTraces;
            column.variableId = id;
            column.single = single;
            columns.push_back(std::move(column));
        }
    }

    void Field(const char* name, bool withTraces,
               std::function<void(const QVXDbRow& row, const std::string& column, Effort& effort)> read,
               std::function<QVXDbValue(const Effort& effort)> write)
    {
        QVXEffortColumn<Effort> column;
        column.name = name;
        column.kind = QVXEffortColumn<Effort>::Kind::Field;
        column.withTraces = withTraces;
        column.read = std::move(read);
        column.write = std::move(write);
        columns.push_back(std::move(column));
    }

    // A double or text held by a getter and setter pair.
    template <typename Getter, typename Setter>
    void DoubleField(const char* name, bool withTraces, Getter get, Setter set)
    {
        AccessorField(name, withTraces, get, set, &QVXDbRow::ReadDouble,
                      [](double value) { return QVXDbValue::Double(value); });
    }
    template <typename Getter, typename Setter>
    void TextField(const char* name, bool withTraces, Getter get, Setter set)
    {
        AccessorField(name, withTraces, get, set, &QVXDbRow::ReadText,
                      [](const std::string& text) { return QVXDbValue::Text(text); });
    }
    template <typename Getter, typename Setter, typename Read, typename Make>
    void AccessorField(const char* name, bool withTraces, Getter get, Setter set, Read read, Make make)
    {
        Field(
            name, withTraces,
            [set, read](const QVXDbRow& row, const std::string& column, Effort& effort)
            { (effort.*set)((row.*read)(column)); },
            [get, make](const Effort& effort) { return make((effort.*get)()); });
    }

    // One of the effort's select flags besides flag 0.
    void SelectFlag(const char* name, int flagIndex)
    {
        Field(
            name, false,
            [flagIndex](const QVXDbRow& row, const std::string& column, Effort& effort)
            { effort.SetSelected(row.ReadInt32(column) != 0, flagIndex); },
            [flagIndex](const Effort& effort)
            { return QVXDbValue::Int32(effort.IsSelected(flagIndex) ? 1 : 0); });
    }

    template <typename SourceData>
    void Trace(const char* name, bool withTraces, SourceData& (Effort::*member)())
    {
        QVXEffortColumn<Effort> column;
        column.name = name;
        column.kind = QVXEffortColumn<Effort>::Kind::Trace;
        column.withTraces = withTraces;
        column.trace = [member](Effort& effort) -> QVXSourceData& { return (effort.*member)(); };
        columns.push_back(std::move(column));
    }
};

class QVXBloodEffort;
class QVXDLCOEffort;
class QVXDeltaCO2Effort;
class QVXDynamicEffort;
class QVXExFVLEffort;
class QVXFOTEffort;
class QVXFRCEffort;
class QVXFVCEffort;
class QVXMIPMEPEffort;
class QVXMVVEffort;
class QVXNICOEffort;
class QVXP100Effort;
class QVXPlethEffort;
class QVXSBN2Effort;
class QVXSVCEffort;
class QVXStaticEffort;
class QVXStrapRawEffort;
class QVXStrapTGVEffort;

const QVXEffortTable<QVXFVCEffort>& FVCEffortTable();
const QVXEffortTable<QVXSVCEffort>& SVCEffortTable();
const QVXEffortTable<QVXMVVEffort>& MVVEffortTable();
const QVXEffortTable<QVXExFVLEffort>& ExFVLEffortTable();
const QVXEffortTable<QVXDLCOEffort>& DLCOEffortTable();
const QVXEffortTable<QVXFRCEffort>& FRCEffortTable();
const QVXEffortTable<QVXPlethEffort>& PlethEffortTable();
const QVXEffortTable<QVXSBN2Effort>& SBN2EffortTable();
const QVXEffortTable<QVXDeltaCO2Effort>& DeltaCO2EffortTable();
const QVXEffortTable<QVXNICOEffort>& NICOEffortTable();
const QVXEffortTable<QVXMIPMEPEffort>& MIPMEPEffortTable();
const QVXEffortTable<QVXP100Effort>& P100EffortTable();
const QVXEffortTable<QVXStaticEffort>& StaticEffortTable();
const QVXEffortTable<QVXDynamicEffort>& DynamicEffortTable();
const QVXEffortTable<QVXStrapRawEffort>& StrapRawEffortTable();
const QVXEffortTable<QVXStrapTGVEffort>& StrapTGVEffortTable();
const QVXEffortTable<QVXFOTEffort>& FOTEffortTable();
const QVXEffortTable<QVXBloodEffort>& BloodEffortTable();
