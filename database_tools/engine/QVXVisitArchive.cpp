/*
 * Turns one patient visit with the rows it owns into a checksummed byte string and back, and
 * copies such a visit out of or into a database. Export reads the visit, its patient and the owned
 * tables into an archive, which Encode writes out; reading a file goes through Decode, which
 * parses and checks the bytes before the import opens a transaction and inserts rows. Both
 * directions walk one table list in which owners precede what they own, because the import has to
 * learn the new keys of gas-exchange tests first. Column types are checked on export, on decoding
 * and again on insertion by the same function.
 */
#include "QVXVisitArchive.h"

#include "QVXDbConnection.h"
#include "QVXDbStatement.h"
#include "QVXSchemaScripts.h"
#include "QVXVisitFileNames.h"

#include "QVXAsciiCase.h"
#include "QVXByteReader.h"
#include "QVXFormat.h"
#include "QVXShownText.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>

namespace
{
// Eight letters without a terminating zero, so sizeof magic is 8 and can serve as the length in
// both Encode and Decode.
constexpr char magic[8] = {'Q', 'V', 'X', 'V', 'I', 'S', 'I', 'T'};
// 8 bytes of magic, 2 of version, 2 of flags and 8 of payload length make 20. Decode reads the
// fields at offsets 8, 10 and 12, so a change here has to be made in both functions.
constexpr size_t headerBytes = 20;
constexpr size_t checksumBytes = 4;

// Limits of the reader: far above what a visit holds, low enough that a
// forged count cannot make it allocate without end.
constexpr uint32_t maximumTextBytes = 64u * 1024u * 1024u;
// Bounds table and column names and also the text form of a date and time, none of which needs
// more.
constexpr uint32_t maximumNameBytes = 128;
constexpr uint32_t maximumTables = 64;
constexpr uint32_t maximumColumns = 1024;
constexpr uint32_t maximumRows = 1000000;

// The byte that precedes each value in the file. The numbers are part of the file format:
// renumbering them would make files written before read as other kinds, so a new kind takes a new
// number.
enum ValueKind : uint8_t
{
    NullValue = 0,
    IntegerValue = 1,
    DoubleValue = 2,
    TextValue = 3,
    BlobValue = 4,
    DateTimeValue = 5,
};

// What belongs to a visit, in the order it is stored again: the owner
// before what it owns. Each row's own key is given by the database anew.
struct OwnedTable
{
    const char* name;
    // Export sorts the rows by this column. Import leaves it out of the INSERT, and for GXTest
    // also reads it to match old keys with new ones.
    const char* keyColumn;
    const char* ownerColumn; // PatVisitID or GXTestID
};
// The patient and the visit stand apart from the list below because a file holds exactly one row
// of each and the import treats them by rules of their own.
constexpr const char* patientTable = "Patient";
constexpr const char* visitTable = "PatVisit";
// The one table of the list that owns rows of other tables, so both export and import collect its
// keys while they pass it.
constexpr const char* gxTestTable = "GXTest";
// A table owned through GXTestID has to stand after GXTest. Placed before it, export would find no
// tests yet and drop the table's rows, and import would refuse them as belonging to no test. The
// names go into SQL text as they are, so they must stay plain constants.
constexpr OwnedTable visitTables[] = {
    {"VisitLogEntry", "VisitLogEntryID", "PatVisitID"},
    {"GXTest", "GXTestID", "PatVisitID"},
    {"GXPredicted", "GXPredictedID", "PatVisitID"},
    {"FVLData", "FVLDataID", "PatVisitID"},
    {"SVCData", "SVCDataID", "PatVisitID"},
    {"MVVData", "MVVDataID", "PatVisitID"},
    {"DLCOData", "DLCODataID", "PatVisitID"},
    {"FRCData", "FRCDataID", "PatVisitID"},
    {"PlethData", "PlethDataID", "PatVisitID"},
    {"SBN2Data", "SBN2DataID", "PatVisitID"},
    {"DeltaCO2Data", "DeltaCO2DataID", "PatVisitID"},
    {"MipData", "MipDataID", "PatVisitID"},
    {"P100Data", "P100DataID", "PatVisitID"},
    {"StaticData", "StaticDataID", "PatVisitID"},
    {"DynamicData", "DynamicDataID", "PatVisitID"},
    {"StrapRawData", "StrapRawDataID", "PatVisitID"},
    {"StrapTGVData", "StrapTGVDataID", "PatVisitID"},
    {"FOTData", "FOTDataID", "PatVisitID"},
    {"BloodData", "BloodDataID", "PatVisitID"},
    {"GXWindow", "GXWindowID", "GXTestID"},
    {"GXExclusion", "GXExclusionID", "GXTestID"},
    {"ExFVLData", "ExFVLDataID", "GXTestID"},
    {"NICOData", "NICODataID", "GXTestID"},
};

// Compares with exact case, as FindTable does. ReadTables refuses a file with any other name, so a
// misspelt table is reported rather than passed over by the import, which looks up the listed
// names alone.
bool IsKnownTable(const std::string& name)
{
    if (name == patientTable || name == visitTable)
        return true;
    for (const OwnedTable& table : visitTables)
        if (name == table.name)
            return true;
    return false;
}

// PostgreSQL folds unquoted names to lower case while SQLite keeps them as declared, so a file
// exported from one backend matches the columns of the other only when case is ignored. The export
// also compares patient keys this way.
bool SameName(const std::string& left, const std::string& right)
{
    return QVXAsciiEqualIgnoringCase(left, right);
}

// --- writing ---

void PutUInt16(std::string& out, uint16_t number)
{
    // Least significant byte first, whatever the machine's own order: 0x1234 is written as 34 12.
    out.push_back(static_cast<char>(number & 0xFF));
    out.push_back(static_cast<char>(number >> 8));
}

void PutUInt32(std::string& out, uint32_t number)
{
    // Least significant byte first: a length of 300 is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((number >> shift) & 0xFF));
}

void PutUInt64(std::string& out, uint64_t number)
{
    // ArchiveReader::UInt64 reads these eight bytes as two 32-bit halves, the low one first, so
    // the order here must stay as it is.
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<char>((number >> shift) & 0xFF));
}

void PutText(std::string& out, const std::string& text)
{
    // The length counts bytes, not characters, and no terminator follows, so blobs can go through
    // here as well: "abc" becomes 03 00 00 00 and the three letters.
    PutUInt32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

void PutValue(std::string& out, const QVXDbValue& value)
{
    // Writes the kind byte, then a body that depends on it: nothing for null, 8 bytes for a
    // number, length and bytes for the rest. ArchiveReader::Value is the mirror image, and the two
    // have to change together.
    switch (value.GetKind())
    {
    case QVXDbValue::Kind::Null:
        out.push_back(static_cast<char>(NullValue));
        return;
    case QVXDbValue::Kind::Integer:
        out.push_back(static_cast<char>(IntegerValue));
        PutUInt64(out, static_cast<uint64_t>(value.GetInteger()));
        return;
    case QVXDbValue::Kind::Double:
    {
        out.push_back(static_cast<char>(DoubleValue));
        const double number = value.GetDouble();
        uint64_t bits = 0;
        // The bit pattern is copied rather than printed as decimal text, so the number comes back
        // exactly as it was. memcpy is the defined way to view a double as an integer.
        std::memcpy(&bits, &number, sizeof bits);
        PutUInt64(out, bits);
        return;
    }
    case QVXDbValue::Kind::Text:
        out.push_back(static_cast<char>(TextValue));
        PutText(out, value.GetText());
        return;
    case QVXDbValue::Kind::Blob:
        out.push_back(static_cast<char>(BlobValue));
        PutText(out, std::string(value.GetBlob().begin(), value.GetBlob().end()));
        return;
    case QVXDbValue::Kind::DateTime:
        out.push_back(static_cast<char>(DateTimeValue));
        // A date and time travels as text, which Value parses back with ParseDateTimeText, so the
        // file does not depend on the memory layout of TIMESTAMP_STRUCT.
        PutText(out, QVXDbValue::DateTimeText(value.GetDateTime()));
        return;
    }
}

std::string DateTimeText(const TIMESTAMP_STRUCT& time)
{
    // Year 0 stands for "no time" throughout this code. It is written as an empty text, which
    // Decode leaves unparsed, so a visit without a time survives the round trip.
    return time.year == 0 ? std::string() : QVXDbValue::DateTimeText(time);
}

// --- reading ---

class ArchiveReader
{
public:
    ArchiveReader(const uint8_t* data, size_t size) : m_reader(data, size) {}

    // Returns false so that a caller can report and leave in one statement. The first problem is
    // kept: a later one is usually a consequence of it and would hide the cause.
    bool Fail(const std::string& problem)
    {
        if (m_problem.empty())
            m_problem = problem;
        return false;
    }
    const std::string& Problem() const { return m_problem; }
    size_t Remaining() const { return m_reader.Remaining(); }

    // Reads a count and refuses it above the limit, before the caller uses it to loop or to
    // reserve memory. The word passed in what goes into the message, as in "too many rows".
    bool Count(uint32_t& count, uint32_t limit, const char* what)
    {
        if (!m_reader.ReadUInt32(count))
            return Fail("The file is cut short.");
        if (count > limit)
            return Fail(QVXFormat("The file holds too many %s (%u).", what, count));
        return true;
    }

    bool Text(std::string& text, uint32_t limit)
    {
        uint32_t length = 0;
        if (!m_reader.ReadUInt32(length))
            return Fail("The file is cut short.");
        if (length > limit)
            return Fail(QVXFormat("A text of %u bytes is too long.", length));
        // Checked before the resize: a damaged length of 60 million with ten bytes left would pass
        // the limit above, and would otherwise allocate all that memory just to fail on reading.
        if (length > m_reader.Remaining())
            return Fail("The file is cut short.");
        text.resize(length);
        return m_reader.ReadBytes(reinterpret_cast<uint8_t*>(text.data()), length) ||
               Fail("The file is cut short.");
    }

    bool UInt64(uint64_t& number)
    {
        // The low half comes first, matching PutUInt64. The high half is widened before the shift,
        // as shifting a 32-bit number by 32 is undefined.
        uint32_t low = 0;
        uint32_t high = 0;
        if (!m_reader.ReadUInt32(low) || !m_reader.ReadUInt32(high))
            return Fail("The file is cut short.");
        number = static_cast<uint64_t>(high) << 32 | low;
        return true;
    }

    // Reads the kind byte and the body PutValue wrote for it. An unknown kind ends the reading,
    // because without knowing its length the start of the next value cannot be found.
    bool Value(QVXDbValue& value)
    {
        uint8_t kind = 0;
        if (!m_reader.ReadByte(kind))
            return Fail("The file is cut short.");
        switch (kind)
        {
        case NullValue:
            value = QVXDbValue::Null();
            return true;
        case IntegerValue:
        {
            uint64_t bits = 0;
            if (!UInt64(bits))
                return false;
            const auto number = static_cast<int64_t>(bits);
            // The file stores 8 bytes for each integer and does not say how wide it was.
            // 2147483647 comes back as an Int32 value, 2147483648 as an Int64 one; FitColumn later
            // checks the number against the column itself.
            const bool fits = number >= std::numeric_limits<int32_t>::min() &&
                              number <= std::numeric_limits<int32_t>::max();
            value = fits ? QVXDbValue::Int32(static_cast<int32_t>(number)) : QVXDbValue::Int64(number);
            return true;
        }
        case DoubleValue:
        {
            uint64_t bits = 0;
            if (!UInt64(bits))
                return false;
            double number = 0;
            std::memcpy(&number, &bits, sizeof number);
            value = QVXDbValue::Double(number);
            return true;
        }
        case TextValue:
        {
            std::string text;
            if (!Text(text, maximumTextBytes))
                return false;
            // A PostgreSQL text cannot contain a zero byte, so such a value is refused on reading
            // instead of failing, or being cut, when it is stored. Blobs may contain them.
            if (text.find('\0') != std::string::npos)
                return Fail("A text holds a zero byte.");
            value = QVXDbValue::Text(std::move(text));
            return true;
        }
        case BlobValue:
        {
            std::string bytes;
            if (!Text(bytes, maximumTextBytes))
                return false;
            value = QVXDbValue::Blob(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            return true;
        }
        case DateTimeValue:
        {
            std::string text;
            TIMESTAMP_STRUCT time{};
            if (!Text(text, maximumNameBytes))
                return false;
            // The text comes from the file, so it passes through QVXShownText before it is put
            // into the message.
            if (!QVXDbValue::ParseDateTimeText(text, time))
                return Fail(QVXFormat("\"%s\" is not a date and time.", QVXShownText(text).c_str()));
            value = QVXDbValue::DateTime(time);
            return true;
        }
        default:
            return Fail(QVXFormat("Unknown value kind %u.", static_cast<unsigned>(kind)));
        }
    }

private:
    QVXByteReader m_reader;
    // Empty until the first failure. Decode puts it behind its own "The visit file is damaged"
    // text.
    std::string m_problem;
};

// Reads the tables in the order Encode writes them: name, column names, row count, then the values
// row by row. A table is added to the archive once it is complete; on failure Decode throws away
// the whole archive, with the tables read until then.
bool ReadTables(ArchiveReader& reader, QVXVisitArchive& archive)
{
    uint32_t tableCount = 0;
    if (!reader.Count(tableCount, maximumTables, "tables"))
        return false;
    std::set<std::string> seen;
    for (uint32_t tableIndex = 0; tableIndex < tableCount; ++tableIndex)
    {
        QVXArchiveTable table;
        if (!reader.Text(table.name, maximumNameBytes))
            return false;
        if (!IsKnownTable(table.name))
            return reader.Fail(QVXFormat("Unknown table \"%s\".", QVXShownText(table.name).c_str()));
        // FindTable returns the first table of a name, so the rows of a second one would be lost
        // on import without a word.
        if (!seen.insert(table.name).second)
            return reader.Fail(QVXFormat("Table %s appears twice.", table.name.c_str()));
        uint32_t columnCount = 0;
        if (!reader.Count(columnCount, maximumColumns, "columns"))
            return false;
        std::set<std::string> columnNames;
        for (uint32_t column = 0; column < columnCount; ++column)
        {
            std::string name;
            if (!reader.Text(name, maximumNameBytes))
                return false;
            // Compared in lower case because databases ignore the case of column names: "DTXName"
            // and "dtxname" would both match the same target column, and InsertRow would name it
            // twice in one INSERT.
            if (name.empty() || !columnNames.insert(QVXAsciiLower(name)).second)
                return reader.Fail(
                    QVXFormat("Table %s names a column twice or not at all.", table.name.c_str()));
            table.columns.push_back(std::move(name));
        }
        uint32_t rowCount = 0;
        if (!reader.Count(rowCount, maximumRows, "rows"))
            return false;
        // Each value takes a byte at least: a forged count runs out of file.
        if (columnCount != 0 && rowCount > reader.Remaining() / columnCount)
            return reader.Fail("The file is cut short.");
        // For a table with columns, the check above has tied the row count to the bytes left: with
        // 10 columns and 500 bytes left, at most 50 rows pass. A table without columns is left out
        // of that check, which would divide by zero, and is held by maximumRows.
        table.rows.reserve(rowCount);
        for (uint32_t row = 0; row < rowCount; ++row)
        {
            // Rows carry no count of their own, so the column count decides where a row ends. Each
            // row read here therefore has as many values as the table has columns, which InsertRow
            // relies on when it indexes them.
            std::vector<QVXDbValue> values(columnCount);
            for (QVXDbValue& value : values)
                if (!reader.Value(value))
                    return false;
            table.rows.push_back(std::move(values));
        }
        archive.tables.push_back(std::move(table));
    }
    return true;
}

// --- database side ---

std::string DescribeValue(const QVXDbValue& value)
{
    // Words for the message of FitColumn, made to fit after "holds". Binary data is given by its
    // size alone, and text goes through QVXShownText.
    switch (value.GetKind())
    {
    case QVXDbValue::Kind::Null:
        return "nothing";
    case QVXDbValue::Kind::Integer:
        return QVXFormat("the number %lld", static_cast<long long>(value.GetInteger()));
    case QVXDbValue::Kind::Double:
        return QVXFormat("the number %g", value.GetDouble());
    case QVXDbValue::Kind::Text:
        return "\"" + QVXShownText(value.GetText()) + "\"";
    case QVXDbValue::Kind::Blob:
        return value.GetBlob().size() == 1 ? std::string("1 byte of binary data")
                                           : QVXFormat("%zu bytes of binary data", value.GetBlob().size());
    case QVXDbValue::Kind::DateTime:
        return "the date and time " + QVXDbValue::DateTimeText(value.GetDateTime());
    }
    return std::string();
}

// A whole number within the range of the column's integer type.
// A real column is single precision on PostgreSQL: a number it would turn
// into infinity or round to 0 is refused on both backends alike.
bool FitsReal(double number)
{
    // 1e39 becomes infinity in single precision and 1e-50 becomes 0, so both are refused. 0.1 is
    // merely rounded and passes, and a true 0 is let through by the comparison with 0.0.
    const auto single = static_cast<float>(number);
    return std::isfinite(number) && std::isfinite(single) && (number == 0.0 || single != 0.0f);
}

// Accepts an integer, or a double without a fraction, that lies between the limits, and turns it
// into an Int64 value. For a 16-bit column 12.0 becomes 12, while 12.5 and 40000 are refused. On
// refusal the value stays as it was, so the message can still show it.
bool FitWholeNumber(QVXDbValue& value, int64_t minimum, int64_t maximum)
{
    int64_t number = 0;
    if (value.GetKind() == QVXDbValue::Kind::Integer)
        number = value.GetInteger();
    else if (value.GetKind() == QVXDbValue::Kind::Double)
    {
        const double real = value.GetDouble();
        // Written as "not inside the range" rather than "outside" because both comparisons are
        // false for NaN: in this form NaN is refused, in the other it would slip through to the
        // conversion.
        if (!(real >= static_cast<double>(minimum) && real <= static_cast<double>(maximum)) ||
            real != std::trunc(real))
            return false;
        number = static_cast<int64_t>(real);
    }
    else
        return false;
    if (number < minimum || number > maximum)
        return false;
    value = QVXDbValue::Int64(number);
    return true;
}

// A value of a file goes into its column only as the PostgreSQL schema
// types that column, whichever backend stores it: SQLite would keep a text
// in a number column, which every reader then takes for 0, or a number
// where no reader sees a time. A date-time travels typed (SQLite hands it
// out as text, PostgreSQL takes no text for a timestamp column); an empty
// text there is no time. Null fits every column; NOT NULL is the
// database's to enforce.
bool FitColumn(QVXDbValue& value, const std::string& table, const std::string& column, std::string& error)
{
    // The lookup goes to the program's own schema, not to the open database, so a file can be
    // judged by Decode, where there is no connection.
    const QVXSchemaColumnKind kind = QVXSchemaColumnKindOf(QVXDbDatabaseKind::Patient, table, column);
    // A column the schema does not know passes unchanged here. It is not stored for that reason:
    // InsertRow refuses columns the target table lacks.
    if (value.IsNull() || kind == QVXSchemaColumnKind::Unknown)
        return true;
    const char* wanted = nullptr;
    // Each case either returns true or sets wanted, which the message below prints, so a new
    // column kind needs a case that does the same. The value may be changed on success: a whole
    // double becomes an integer, a time given as text becomes a typed one.
    switch (kind)
    {
    case QVXSchemaColumnKind::SmallInteger:
        if (FitWholeNumber(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()))
            return true;
        wanted = "a whole number this column holds";
        break;
    case QVXSchemaColumnKind::Integer:
        if (FitWholeNumber(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
            return true;
        wanted = "a whole number this column holds";
        break;
    case QVXSchemaColumnKind::BigInteger:
        if (FitWholeNumber(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()))
            return true;
        wanted = "a whole number this column holds";
        break;
    case QVXSchemaColumnKind::Real:
        // An integer is taken as it is, since SQLite may hand out a whole number from a real
        // column as one. Doubles also have to survive single precision.
        if (value.GetKind() == QVXDbValue::Kind::Integer ||
            (value.GetKind() == QVXDbValue::Kind::Double && FitsReal(value.GetDouble())))
            return true;
        // Two wordings, because a double that fails here is a number, just not one of the right
        // size; any other kind is no number at all.
        wanted = value.GetKind() == QVXDbValue::Kind::Double ? "a number this column holds" : "a number";
        break;
    case QVXSchemaColumnKind::Text:
        if (value.GetKind() == QVXDbValue::Kind::Text)
            return true;
        wanted = "a text";
        break;
    case QVXSchemaColumnKind::Blob:
        if (value.GetKind() == QVXDbValue::Kind::Blob)
            return true;
        wanted = "binary data";
        break;
    case QVXSchemaColumnKind::DateTime:
    {
        TIMESTAMP_STRUCT time{};
        if (value.GetKind() == QVXDbValue::Kind::DateTime)
            return true;
        // Has to come before the parsing below, which is meant for texts that name a time; an
        // empty one becomes null instead of an error.
        if (value.GetKind() == QVXDbValue::Kind::Text && value.GetText().empty())
        {
            value = QVXDbValue::Null();
            return true;
        }
        if (value.GetKind() == QVXDbValue::Kind::Text && QVXDbValue::ParseDateTimeText(value.GetText(), time))
        {
            value = QVXDbValue::DateTime(time);
            return true;
        }
        wanted = "a date and time";
        break;
    }
    case QVXSchemaColumnKind::Unknown:
        return true;
    }
    error = QVXFormat("Column %s of %s holds %s, which is not %s.", QVXShownText(column).c_str(),
                      table.c_str(), DescribeValue(value).c_str(), wanted);
    return false;
}

// Every value of every table of a file fits its column; the file is
// refused whole otherwise.
bool CheckColumnKinds(const QVXVisitArchive& archive, std::string& error)
{
    // Run at the end of Decode, so a bad value is found before the import deletes or inserts
    // anything.
    for (const QVXArchiveTable& table : archive.tables)
    {
        for (const std::vector<QVXDbValue>& row : table.rows)
        {
            for (size_t column = 0; column < table.columns.size() && column < row.size(); ++column)
            {
                // A copy, because FitColumn may convert the value and the archive is const. The
                // converted value is dropped here; InsertRow fits each value again when it stores
                // it.
                QVXDbValue value = row[column];
                if (!FitColumn(value, table.name, table.columns[column], error))
                    return false;
            }
        }
    }
    return true;
}

// The columns a table has in this database, as the database spells them.
// Table names come only from the list above.
bool TableColumns(QVXDbConnection& database, const std::string& table, std::vector<std::string>& columns,
                  std::string& error)
{
    columns.clear();
    const bool postgres = database.GetBackend() == QVXDbBackend::PostgreSQL;
    QVXDbStatement statement(database);
    const std::string sql = postgres ? "SELECT column_name FROM information_schema.columns "
                                       "WHERE table_schema = current_schema() AND table_name = lower(?) "
                                       "ORDER BY ordinal_position"
                                     : "SELECT name FROM pragma_table_info(?)";
    if (!statement.Prepare(sql) || !statement.BindText(1, table))
    {
        error = database.GetLastError();
        return false;
    }
    QVXDbStepResult step;
    while ((step = statement.Step()) == QVXDbStepResult::Row)
        columns.push_back(statement.GetText(postgres ? "column_name" : "name"));
    // SQLite reports no error for a table that does not exist; the query simply gives no rows. An
    // empty list therefore has to count as a missing table.
    if (step != QVXDbStepResult::Done || columns.empty())
    {
        error = QVXFormat("The database has no table %s.", table.c_str());
        return false;
    }
    return true;
}

// Reads the rows of one table that belong to one owner. Each row gets its values in the order of
// out.columns, fetched by name, so that position and column name stay in step for the file. On
// failure out may be half filled and should not be used.
bool ReadRows(QVXDbConnection& database, const std::string& table, const std::string& ownerColumn,
              const QVXDbValue& owner, const char* orderColumn, QVXArchiveTable& out, std::string& error)
{
    out = QVXArchiveTable();
    out.name = table;
    std::vector<std::string> columns;
    if (!TableColumns(database, table, columns, error))
        return false;
    out.columns = columns;
    // Table and column names cannot be bound as parameters, so they are joined into the text;
    // callers pass constants of this file. The owner's key is data and is bound.
    std::string sql = "SELECT * FROM " + table + " WHERE " + ownerColumn + " = ?";
    // Sorting by the key gives the rows a fixed order in the file, which SQL does not promise
    // otherwise. The patient and the visit pass no order column, being single rows.
    if (orderColumn != nullptr)
        sql += std::string(" ORDER BY ") + orderColumn;
    QVXDbStatement statement(database);
    if (!statement.Prepare(sql) || !statement.Bind(1, owner))
    {
        error = database.GetLastError();
        return false;
    }
    QVXDbStepResult step;
    while ((step = statement.Step()) == QVXDbStepResult::Row)
    {
        std::vector<QVXDbValue> values;
        for (const std::string& column : columns)
        {
            const QVXDbValue* value = statement.GetValue(column);
            values.push_back(value != nullptr ? *value : QVXDbValue::Null());
            // Converts as well as checks: a time that SQLite hands out as text goes into the
            // archive typed, as it would from PostgreSQL. A stored value that does not fit its
            // column ends the export with a message naming the column.
            if (!FitColumn(values.back(), table, column, error))
                return false;
        }
        out.rows.push_back(std::move(values));
    }
    if (step != QVXDbStepResult::Done)
    {
        error = database.GetLastError();
        return false;
    }
    return true;
}

// Gives -1 for a column the table lacks, so a caller has to test the result before casting it to
// size_t; a cast -1 would index far outside the row.
int ColumnIndex(const QVXArchiveTable& table, const std::string& column)
{
    for (size_t index = 0; index < table.columns.size(); ++index)
        if (SameName(table.columns[index], column))
            return static_cast<int>(index);
    return -1;
}

// The time the visit row gives its visit, which the store writes: null (all
// fields 0) when the row has none.
bool VisitRowTime(const QVXArchiveTable& visit, TIMESTAMP_STRUCT& time, std::string& error)
{
    // Cleared first, so whatever the caller held in it is gone even when the row gives no time.
    // Decode relies on this: a visit row whose time is null overrides a time named in the header.
    time = TIMESTAMP_STRUCT{};
    const int column = ColumnIndex(visit, "VisitDateTime");
    // A missing column or row counts as "no time" and not as a failure; false is returned only for
    // a value that is not a time.
    if (column < 0 || visit.rows.empty())
        return true;
    QVXDbValue value = visit.rows[0][static_cast<size_t>(column)];
    if (!FitColumn(value, visit.name, visit.columns[static_cast<size_t>(column)], error))
        return false;
    if (value.GetKind() == QVXDbValue::Kind::DateTime)
        time = value.GetDateTime();
    return true;
}

// Inserts one archived row: columns the target does not have are refused,
// the row's own key is left to the database, and the given columns take
// the given values.
bool InsertRow(QVXDbConnection& database, const QVXArchiveTable& table, const std::vector<QVXDbValue>& row,
               const std::vector<std::string>& targetColumns, const char* keyColumn,
               const std::map<std::string, QVXDbValue>& replacements, int64_t* newKey, std::string& error)
{
    // Names, marks and values grow together, one entry for each column kept, so the n-th question
    // mark belongs to the n-th value. The row must have as many values as the table has columns,
    // which QVXImportVisit checks beforehand.
    std::string names;
    std::string marks;
    std::vector<QVXDbValue> values;
    for (size_t index = 0; index < table.columns.size(); ++index)
    {
        const std::string& column = table.columns[index];
        const std::string* target = nullptr;
        for (const std::string& candidate : targetColumns)
            if (SameName(candidate, column))
                target = &candidate;
        // Only names of the target's own columns reach the statement.
        if (target == nullptr)
        {
            error = QVXFormat("Table %s of this database has no column %s.", table.name.c_str(),
                              QVXShownText(column).c_str());
            return false;
        }
        // The old key may already belong to another row of this database, so the column is dropped
        // and the database assigns a key. For the patient keyColumn is null, and the key from the
        // file is stored.
        if (keyColumn != nullptr && SameName(column, keyColumn))
            continue;
        QVXDbValue value = row[index];
        // A replacement takes effect just for a column the file's table has; one for an absent
        // column is passed over silently. Callers that depend on it have to check the column
        // first.
        for (const auto& [name, replacement] : replacements)
            if (SameName(name, column))
                value = replacement;
        // Fitted after the replacement, so the values put in by the import go through the same
        // check as those of the file.
        if (!FitColumn(value, table.name, column, error))
            return false;
        // The name is written as the target table spells it, not as the file does.
        names += (names.empty() ? "" : ", ") + *target;
        marks += marks.empty() ? "?" : ", ?";
        values.push_back(std::move(value));
    }
    const std::string sql = "INSERT INTO " + table.name + " (" + names + ") VALUES (" + marks + ")";
    // A caller that needs the key the database assigned passes newKey; the others take the plain
    // path.
    const bool inserted = newKey != nullptr ? database.ExecuteInsert(sql, values, keyColumn, *newKey)
                                            : database.Execute(sql, values);
    if (!inserted)
        error = QVXFormat("Can't store a row of %s: %s", table.name.c_str(), database.GetLastError().c_str());
    return inserted;
}

// Fetches one text from the first row of a query. A result of true means the query ran, not that
// it matched: found tells that, and text is left untouched when there was no row.
bool QueryText(QVXDbConnection& database, const std::string& sql, const std::vector<QVXDbValue>& parameters,
               const char* column, std::string& text, bool& found, std::string& error)
{
    found = false;
    QVXDbStatement statement(database);
    if (!statement.Prepare(sql))
    {
        error = database.GetLastError();
        return false;
    }
    for (size_t index = 0; index < parameters.size(); ++index)
        statement.Bind(static_cast<int>(index + 1), parameters[index]);
    const QVXDbStepResult step = statement.Step();
    if (step == QVXDbStepResult::Row)
    {
        found = true;
        text = statement.GetText(column);
        return true;
    }
    if (step != QVXDbStepResult::Done)
    {
        error = database.GetLastError();
        return false;
    }
    return true;
}

// Does the storing for QVXImportVisit, which has opened the transaction and made sure that the
// file has exactly one patient and one visit row; that is why the two tables are used here without
// a null check. The order is patient, visit, then owned tables, as each step needs the key found
// or made by the one before.
bool ImportRows(QVXDbConnection& database, const QVXVisitArchive& archive, bool replaceExisting,
                int32_t* newVisitID, bool* alreadyStored, std::string& error)
{
    const QVXArchiveTable* patient = archive.FindTable(patientTable);
    const QVXArchiveTable* visit = archive.FindTable(visitTable);
    const int patientKey = ColumnIndex(*patient, "PatientGUID");
    if (patientKey < 0 ||
        patient->rows[0][static_cast<size_t>(patientKey)].GetKind() != QVXDbValue::Kind::Text)
    {
        error = "The file's patient has no key.";
        return false;
    }
    // The key as the file has it. The visit is stored under patientGUID below, which can differ
    // when the patient is recognised by number.
    const std::string archivedGUID = patient->rows[0][static_cast<size_t>(patientKey)].GetText();

    // The patient: the same one, or the one with the same number, or new.
    std::string patientGUID;
    bool found = false;
    if (!QueryText(database, "SELECT PatientGUID FROM Patient WHERE PatientGUID = ?",
                   {QVXDbValue::Text(archivedGUID)}, "PatientGUID", patientGUID, found, error))
        return false;
    // Without a number this step is skipped, or the file's patient could be taken for any stored
    // patient whose number is empty too. If several share the number, the sort makes the choice
    // the same each time.
    if (!found && !archive.patientIDNum.empty() &&
        !QueryText(database, "SELECT PatientGUID FROM Patient WHERE PatientIDNum = ? ORDER BY PatientGUID",
                   {QVXDbValue::Text(archive.patientIDNum)}, "PatientGUID", patientGUID, found, error))
        return false;
    std::vector<std::string> columns;
    // A patient found in the database keeps the stored row; names and other details of the file
    // are not written over it.
    if (!found)
    {
        // The null key column makes InsertRow keep PatientGUID, so the next visit of this patient
        // is matched by the first query above.
        if (!TableColumns(database, patientTable, columns, error) ||
            !InsertRow(database, *patient, patient->rows[0], columns, nullptr, {}, nullptr, error))
            return false;
        patientGUID = archivedGUID;
    }

    // The same visit: its key, or its patient's visit at the time the visit
    // row will be stored with (whatever time the file's header names).
    // Decided here, inside the import's transaction, so that a second copy
    // of one file or a second press of Import never stores it twice.
    const int visitKeyIndex = ColumnIndex(*visit, "PatVisitGUID");
    const QVXDbValue visitGUID =
        visitKeyIndex >= 0 ? visit->rows[0][static_cast<size_t>(visitKeyIndex)] : QVXDbValue();
    const bool hasVisitGUID = visitGUID.GetKind() == QVXDbValue::Kind::Text && !visitGUID.GetText().empty();
    TIMESTAMP_STRUCT visitTime{};
    if (!VisitRowTime(*visit, visitTime, error))
        return false;
    const bool hasVisitTime = visitTime.year != 0;
    if (!hasVisitGUID && !hasVisitTime)
    {
        // Nothing would tell a copy stored before from this one.
        error = "The visit has neither a key nor a date and time, so it could not be told from a copy stored "
                "before; it was not imported.";
        return false;
    }
    // Uses the patient's key in this database, not the one in the file; otherwise a visit of a
    // patient matched by number would not be recognised by its time.
    const std::vector<QVXDbValue> sameTime = {QVXDbValue::Text(patientGUID), QVXDbValue::DateTime(visitTime)};
    if (replaceExisting)
    {
        // Both deletions are tried, since the key and the time may point to two different stored
        // visits, and either would stand beside the new copy as a duplicate.
        if ((hasVisitGUID && !database.Execute("DELETE FROM PatVisit WHERE PatVisitGUID = ?", {visitGUID})) ||
            (hasVisitTime &&
             !database.Execute("DELETE FROM PatVisit WHERE PatientGUID = ? AND VisitDateTime = ?", sameTime)))
        {
            error = database.GetLastError();
            return false;
        }
    }
    else
    {
        std::string storedKey;
        bool stored = false;
        if (hasVisitGUID && !QueryText(database, "SELECT PatVisitGUID FROM PatVisit WHERE PatVisitGUID = ?",
                                       {visitGUID}, "PatVisitGUID", storedKey, stored, error))
            return false;
        // The time is asked only if the key found nothing. It catches a visit that was stored
        // under another key, or a file whose visit has no key.
        if (!stored && hasVisitTime &&
            !QueryText(database,
                       "SELECT PatVisitGUID FROM PatVisit WHERE PatientGUID = ? AND VisitDateTime = ?",
                       sameTime, "PatVisitGUID", storedKey, stored, error))
            return false;
        if (stored)
        {
            error = "The visit is stored already.";
            // The flag lets the caller tell this refusal from a real failure without comparing
            // message texts.
            if (alreadyStored != nullptr)
                *alreadyStored = true;
            return false;
        }
    }

    // A stored visit may hold the file's data-file name: the new row takes
    // the first free one, as every new visit does.
    std::map<std::string, QVXDbValue> visitValues = {{"PatientGUID", QVXDbValue::Text(patientGUID)}};
    // A file without this column, or with an empty name in it, is stored as it is; a name is
    // chosen only where the file brings one.
    const int nameIndex = ColumnIndex(*visit, "DTXName");
    if (nameIndex >= 0)
    {
        const QVXDbValue& wanted = visit->rows[0][static_cast<size_t>(nameIndex)];
        std::string name;
        if (wanted.GetKind() == QVXDbValue::Kind::Text && !wanted.GetText().empty())
        {
            if (!QVXChooseUniqueDTXName(database, wanted.GetText(), {}, name))
            {
                error = database.GetLastError();
                return false;
            }
            visitValues["DTXName"] = QVXDbValue::Text(name);
        }
    }

    int64_t visitID = 0;
    if (!TableColumns(database, visitTable, columns, error) || !database.BeginTransaction())
    {
        // TableColumns writes its own message into error, while BeginTransaction leaves its
        // message with the connection. The test keeps the first from being overwritten.
        if (error.empty())
            error = database.GetLastError();
        return false;
    }
    if (!InsertRow(database, *visit, visit->rows[0], columns, "PatVisitID", visitValues, &visitID, error))
    {
        // Another workstation may have stored the same file a moment ago:
        // the visit key's unique index refuses this copy, which is then
        // stored already.
        const bool refusedKey = database.GetLastErrorKind() == QVXDbErrorKind::UniqueViolation;
        // After an error PostgreSQL refuses further statements until a rollback, so this has to
        // come before the query below.
        database.RollbackTransaction();
        std::string storedKey;
        bool stored = false;
        // A unique violation does not say which index was hit. Only if the visit's key is now
        // found in the table is the refusal reported as "stored already"; otherwise the message of
        // InsertRow stands.
        if (refusedKey && hasVisitGUID &&
            QueryText(database, "SELECT PatVisitGUID FROM PatVisit WHERE PatVisitGUID = ?", {visitGUID},
                      "PatVisitGUID", storedKey, stored, error) &&
            stored)
        {
            error = "The visit is stored already.";
            if (alreadyStored != nullptr)
                *alreadyStored = true;
        }
        return false;
    }
    if (!database.CommitTransaction())
    {
        error = database.GetLastError();
        return false;
    }

    std::map<int64_t, int64_t> gxTests; // archived GXTestID -> new one
    for (const OwnedTable& owned : visitTables)
    {
        const QVXArchiveTable* table = archive.FindTable(owned.name);
        // Export leaves out tables of tests when there are no rows for them, and writes others
        // with no rows at all. Both mean the same here: nothing to store.
        if (table == nullptr || table->rows.empty())
            continue;
        if (!TableColumns(database, owned.name, columns, error))
            return false;
        const bool ofGXTest = std::strcmp(owned.ownerColumn, "GXTestID") == 0;
        const bool isGXTest = std::strcmp(owned.name, gxTestTable) == 0;
        // The owner column has to be present in the file because InsertRow replaces only columns
        // it finds there; without it the rows would go in without the link to their new owner.
        const int ownerIndex = ColumnIndex(*table, owned.ownerColumn);
        const int keyIndex = ColumnIndex(*table, owned.keyColumn);
        if (ownerIndex < 0 || (isGXTest && keyIndex < 0))
        {
            error = QVXFormat("Table %s of the file has no column %s.", owned.name, owned.ownerColumn);
            return false;
        }
        for (const std::vector<QVXDbValue>& row : table->rows)
        {
            // The owner written in the file is a key of the database the visit came from. For rows
            // of the visit it is replaced by the new visit's key without being looked at.
            QVXDbValue owner = QVXDbValue::Int64(visitID);
            if (ofGXTest)
            {
                const QVXDbValue& archivedOwner = row[static_cast<size_t>(ownerIndex)];
                // Suppose the file's test 7 was stored as 42: a GXWindow row with GXTestID 7 finds
                // 7 in the map and is stored with 42. A null, a text or an unknown number finds
                // nothing and ends the import.
                const auto test = archivedOwner.GetKind() == QVXDbValue::Kind::Integer
                                      ? gxTests.find(archivedOwner.GetInteger())
                                      : gxTests.end();
                if (test == gxTests.end())
                {
                    error = QVXFormat("A row of %s belongs to no test of the file.", owned.name);
                    return false;
                }
                owner = QVXDbValue::Int64(test->second);
            }
            int64_t newKey = 0;
            // The new key is asked for only when the row is a test, as nothing else in the list
            // owns further rows.
            if (!InsertRow(database, *table, row, columns, owned.keyColumn, {{owned.ownerColumn, owner}},
                           isGXTest ? &newKey : nullptr, error))
                return false;
            if (isGXTest)
            {
                const QVXDbValue& archivedKey = row[static_cast<size_t>(keyIndex)];
                // emplace reports false for a key already in the map. Two tests with the same key
                // would leave it open which of them a window or an exclusion belongs to, so the
                // file is refused.
                if (archivedKey.GetKind() != QVXDbValue::Kind::Integer ||
                    !gxTests.emplace(archivedKey.GetInteger(), newKey).second)
                {
                    error = "A gas-exchange test of the file has no key of its own.";
                    return false;
                }
            }
        }
    }
    // Set before QVXImportVisit commits, so the number means something only when that function
    // returns true.
    if (newVisitID != nullptr)
        *newVisitID = static_cast<int32_t>(visitID);
    return true;
}
} // namespace

// The common CRC-32, as used by zip and PNG: the nine digits "123456789" give 0xCBF43926 and empty
// input gives 0. Stored in each file, so a change here would make files written before count as
// damaged.
uint32_t QVXCrc32(const void* data, size_t size)
{
    // Built on the first call and kept. C++ guarantees that a local static is set up once, even
    // when several threads arrive together.
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> entries{};
        for (uint32_t index = 0; index < 256; ++index)
        {
            uint32_t value = index;
            // Works through the eight bits of the index from the lowest up, which is why the
            // polynomial appears in its bit-reversed form and the shifts go right.
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entries[index] = value;
        }
        return entries;
    }();
    // Starting from all ones makes leading zero bytes count; from 0 they would leave the sum
    // unchanged.
    uint32_t crc = 0xFFFFFFFFu;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t index = 0; index < size; ++index)
        crc = table[(crc ^ bytes[index]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Matches the exact spelling. The pointer leads into the tables vector and is no longer valid once
// a table is added or the archive is moved or assigned.
const QVXArchiveTable* QVXVisitArchive::FindTable(const std::string& name) const
{
    for (const QVXArchiveTable& table : tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

// Lays out header, payload and checksum. The payload starts with the patient's number, names and
// the visit's time, followed by the tables, and Decode reads it in just this order.
std::string QVXVisitArchive::Encode() const
{
    std::string payload;
    PutText(payload, patientIDNum);
    PutText(payload, lastName);
    PutText(payload, firstName);
    PutText(payload, DateTimeText(visitDateTime));
    PutUInt32(payload, static_cast<uint32_t>(tables.size()));
    for (const QVXArchiveTable& table : tables)
    {
        PutText(payload, table.name);
        PutUInt32(payload, static_cast<uint32_t>(table.columns.size()));
        for (const std::string& column : table.columns)
            PutText(payload, column);
        PutUInt32(payload, static_cast<uint32_t>(table.rows.size()));
        // No count is written per row, so each row must have exactly as many values as the table
        // has columns; one too few would shift everything read after it.
        for (const std::vector<QVXDbValue>& row : table.rows)
            for (const QVXDbValue& value : row)
                PutValue(payload, value);
    }
    std::string file(magic, sizeof magic);
    PutUInt16(file, formatVersion);
    // The flags field. Decode refuses a file in which it is not 0.
    PutUInt16(file, 0);
    PutUInt64(file, payload.size());
    file += payload;
    // Covers the payload alone. The header needs no sum, because Decode compares each of its
    // fields with what it expects.
    PutUInt32(file, QVXCrc32(payload.data(), payload.size()));
    return file;
}

// Checks from the outside in: size and magic, version, length, checksum, and only then the
// contents. The result is built in a local archive and handed over at the end, so after a failure
// the caller holds an empty archive rather than half a visit.
bool QVXVisitArchive::Decode(const std::string& bytes, QVXVisitArchive& archive, std::string& error)
{
    archive = QVXVisitArchive();
    // The size test comes first and has two uses: memcmp may then read 8 bytes, and the
    // subtraction of header and checksum further down cannot wrap below zero.
    if (bytes.size() < headerBytes + checksumBytes || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
    {
        error = "The file is not a visit file.";
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint16_t version = static_cast<uint16_t>(data[8] | data[9] << 8);
    const uint16_t flags = static_cast<uint16_t>(data[10] | data[11] << 8);
    if (version != formatVersion || flags != 0)
    {
        error = QVXFormat("The visit file has format version %u; this program reads version %u.",
                          static_cast<unsigned>(version), static_cast<unsigned>(formatVersion));
        return false;
    }
    uint64_t payloadBytes = 0;
    // The bytes lie lowest first, so the loop starts from the last: for 2C 01 followed by six
    // zeros, 01 gives 1, and 1 * 256 + 0x2C gives 300.
    for (int index = 7; index >= 0; --index)
        payloadBytes = payloadBytes << 8 | data[12 + index];
    // Has to match exactly, since stored is computed from this length below and a larger one would
    // point outside the buffer. A payload of 100 bytes needs a file of 124.
    if (payloadBytes != bytes.size() - headerBytes - checksumBytes)
    {
        error = "The visit file is cut short or has bytes after its end.";
        return false;
    }
    const uint8_t* payload = data + headerBytes;
    const uint8_t* stored = payload + payloadBytes;
    // Each byte is widened before it is shifted; as a plain int, a last byte of 0x80 or more would
    // be shifted into the sign bit.
    const uint32_t checksum = static_cast<uint32_t>(stored[0]) | static_cast<uint32_t>(stored[1]) << 8 |
                              static_cast<uint32_t>(stored[2]) << 16 | static_cast<uint32_t>(stored[3]) << 24;
    if (checksum != QVXCrc32(payload, payloadBytes))
    {
        error = "The visit file is damaged: its checksum does not match.";
        return false;
    }

    QVXVisitArchive read;
    ArchiveReader reader(payload, payloadBytes);
    std::string visitTime;
    // The chain stops at the first failure, so no read starts at a wrong place. The order is that
    // of Encode.
    bool parsed = reader.Text(read.patientIDNum, maximumTextBytes) &&
                  reader.Text(read.lastName, maximumTextBytes) &&
                  reader.Text(read.firstName, maximumTextBytes) && reader.Text(visitTime, maximumNameBytes) &&
                  ReadTables(reader, read);
    // Parsed into the header's time first. If the visit row has a time column, its value takes the
    // place of this one below.
    if (parsed && !visitTime.empty() && !QVXDbValue::ParseDateTimeText(visitTime, read.visitDateTime))
        parsed = reader.Fail(QVXFormat("\"%s\" is not a date and time.", QVXShownText(visitTime).c_str()));
    if (parsed && reader.Remaining() != 0)
        parsed = reader.Fail("The visit file has bytes after its last table.");
    // The pointers lead into read.tables, which does not change until the final move. After a
    // failed parse they can be null, so the checks below test parsed before using them.
    const QVXArchiveTable* patient = read.FindTable(patientTable);
    const QVXArchiveTable* visit = read.FindTable(visitTable);
    if (parsed &&
        (patient == nullptr || patient->rows.size() != 1 || visit == nullptr || visit->rows.size() != 1))
        parsed = reader.Fail("The visit file must hold one patient and one visit.");
    // The visit is what its row says: the list and the question show the
    // time the import stores and compares.
    if (std::string rowProblem; parsed && ColumnIndex(*visit, "VisitDateTime") >= 0 &&
                                !VisitRowTime(*visit, read.visitDateTime, rowProblem))
        parsed = reader.Fail(rowProblem);
    // Comes last, when the structure is known to be sound, and goes over the values of all tables,
    // so a file with one unfit value is refused before a database is touched.
    if (std::string columnProblem; parsed && !CheckColumnKinds(read, columnProblem))
        parsed = reader.Fail(columnProblem);
    if (!parsed)
    {
        error = "The visit file is damaged: " + reader.Problem();
        return false;
    }
    archive = std::move(read);
    return true;
}

bool QVXReadVisitArchive(const std::string& path, QVXVisitArchive& archive, std::string& error)
{
    archive = QVXVisitArchive();
    // Opened at its end so that tellg gives the size; binary mode keeps line ends from being
    // translated, which would break length and checksum.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
    {
        error = QVXFormat("Can't open %s.", path.c_str());
        return false;
    }
    const std::streamoff size = file.tellg();
    // Tested before the buffer is allocated. A negative position means that the size could not be
    // found out, and must not reach the cast to size_t.
    if (size < 0 || static_cast<uint64_t>(size) > QVXVisitArchive::maximumFileBytes)
    {
        error = QVXFormat("%s is too large to be a visit file.", path.c_str());
        return false;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    // The file was opened at its end, so without this the read would find nothing.
    file.seekg(0);
    if (!file.read(bytes.data(), size))
    {
        error = QVXFormat("Can't read %s.", path.c_str());
        return false;
    }
    return QVXVisitArchive::Decode(bytes, archive, error);
}

// Collects the visit row, its patient and the owned rows into an archive; writing it to a file is
// left to others. As in Decode, the result is handed over at the end, so a failure leaves the
// caller's archive empty.
bool QVXExportVisit(QVXDbConnection& database, const std::string& patientGUID, int32_t visitID,
                    QVXVisitArchive& archive, std::string& error)
{
    archive = QVXVisitArchive();
    QVXVisitArchive read;
    QVXArchiveTable table;
    const QVXDbValue visitKey = QVXDbValue::Int32(visitID);
    if (!ReadRows(database, visitTable, "PatVisitID", visitKey, nullptr, table, error))
        return false;
    const int owner = ColumnIndex(table, "PatientGUID");
    // The visit must belong to the patient the caller named, which guards against exporting
    // another person's visit through a stale or mistaken number. A key that is not a text counts
    // as empty and so does not match a real one.
    if (table.rows.size() != 1 || owner < 0 ||
        !SameName(table.rows[0][static_cast<size_t>(owner)].GetKind() == QVXDbValue::Kind::Text
                      ? table.rows[0][static_cast<size_t>(owner)].GetText()
                      : std::string(),
                  patientGUID))
    {
        error = QVXFormat("Visit %d of patient %s does not exist.", visitID, patientGUID.c_str());
        return false;
    }
    // The visit's date as both backends read it.
    {
        QVXDbStatement statement(database, "SELECT VisitDateTime FROM PatVisit WHERE PatVisitID = ?");
        statement.Bind(1, visitKey);
        if (statement.Step() == QVXDbStepResult::Row && !statement.IsFieldNull("VisitDateTime"))
            read.visitDateTime = statement.GetTimestamp("VisitDateTime");
    }
    QVXArchiveTable patient;
    // Uses the key as the visit row spells it. The comparison above ignores case, but the = of SQL
    // may not.
    if (!ReadRows(database, patientTable, "PatientGUID", table.rows[0][static_cast<size_t>(owner)], nullptr,
                  patient, error))
        return false;
    if (patient.rows.size() != 1)
    {
        error = QVXFormat("Patient %s does not exist.", patientGUID.c_str());
        return false;
    }
    // Gives an empty text for a missing column, a null or another kind. It refers to patient, so
    // it has to be called before patient is moved into the archive.
    auto text = [&patient](const char* column)
    {
        const int index = ColumnIndex(patient, column);
        const QVXDbValue* value = index < 0 ? nullptr : &patient.rows[0][static_cast<size_t>(index)];
        return value != nullptr && value->GetKind() == QVXDbValue::Kind::Text ? value->GetText()
                                                                              : std::string();
    };
    read.patientIDNum = text("PatientIDNum");
    read.lastName = text("PatientLastName");
    read.firstName = text("PatientFirstName");
    read.tables.push_back(std::move(patient));
    read.tables.push_back(std::move(table));

    // Keys of the visit's tests, filled when the loop passes GXTest and used for the tables after
    // it.
    std::vector<QVXDbValue> gxTests;
    for (const OwnedTable& owned : visitTables)
    {
        QVXArchiveTable rows;
        rows.name = owned.name;
        if (std::strcmp(owned.ownerColumn, "PatVisitID") == 0)
        {
            if (!ReadRows(database, owned.name, owned.ownerColumn, visitKey, owned.keyColumn, rows, error))
                return false;
        }
        else
        {
            // Rows owned by tests are read test by test and joined into one table, because a file
            // may name a table only once. The GXTestID in each row tells the import which test it
            // belongs to.
            for (const QVXDbValue& test : gxTests)
            {
                QVXArchiveTable ofTest;
                if (!ReadRows(database, owned.name, owned.ownerColumn, test, owned.keyColumn, ofTest, error))
                    return false;
                rows.columns = ofTest.columns;
                for (auto& row : ofTest.rows)
                    rows.rows.push_back(std::move(row));
            }
            // With no rows the table is left out; if there was no test at all, not even its
            // columns are known.
            if (rows.rows.empty())
                continue;
        }
        if (std::strcmp(owned.name, gxTestTable) == 0)
        {
            const int key = ColumnIndex(rows, owned.keyColumn);
            // ReadRows has made whole numbers of these keys, which is the kind the import looks
            // for when it matches rows to tests.
            for (const auto& row : rows.rows)
                if (key >= 0)
                    gxTests.push_back(row[static_cast<size_t>(key)]);
        }
        read.tables.push_back(std::move(rows));
    }
    archive = std::move(read);
    return true;
}

// Stores the archive as one unit: the form is checked first, then ImportRows works inside a
// transaction opened here. With replaceExisting a stored copy of the visit is deleted first;
// without it a stored copy makes the import fail and sets alreadyStored.
bool QVXImportVisit(QVXDbConnection& database, const QVXVisitArchive& archive, bool replaceExisting,
                    std::string& error, int32_t* newVisitID, bool* alreadyStored)
{
    if (alreadyStored != nullptr)
        *alreadyStored = false;
    // Decode checks this as well, but an archive can also come straight from QVXExportVisit or be
    // put together by a caller, and ImportRows uses the first row of both tables unasked.
    if (archive.FindTable(patientTable) == nullptr || archive.FindTable(visitTable) == nullptr ||
        archive.FindTable(patientTable)->rows.size() != 1 || archive.FindTable(visitTable)->rows.size() != 1)
    {
        error = "The visit file must hold one patient and one visit.";
        return false;
    }
    // InsertRow takes row[index] for each column of the table, so a shorter row would be read past
    // its end.
    for (const QVXArchiveTable& table : archive.tables)
        for (const auto& row : table.rows)
            if (row.size() != table.columns.size())
            {
                error = QVXFormat("A row of %s has the wrong number of values.", table.name.c_str());
                return false;
            }
    if (!database.BeginTransaction())
    {
        error = database.GetLastError();
        return false;
    }
    if (!ImportRows(database, archive, replaceExisting, newVisitID, alreadyStored, error))
    {
        // ImportRows returns from many places without ending the transaction opened here, so its
        // failures meet at this one rollback.
        database.RollbackTransaction();
        return false;
    }
    if (!database.CommitTransaction())
    {
        error = database.GetLastError();
        return false;
    }
    return true;
}
