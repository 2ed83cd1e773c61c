#pragma once

#include "QVXDbValue.h"

#include "QVXTimestampValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QVXDbConnection;

// One visit moved between patient databases: the patient's row, the
// visit's row and every row that belongs to the visit (log, efforts with
// their traces, gas-exchange tests and what belongs to them), with the
// columns as the database had them.
//
// The file ("visit archive"), all numbers little-endian:
//   offset  size  field
//   0       8     "QVXVISIT"
//   8       2     format version (1)
//   10      2     flags (0)
//   12      8     n, the length of the payload
//   20      n     payload
//   20+n    4     CRC-32 of the payload
// Payload: patient id number, last name, first name, visit date-time
// ("YYYY-MM-DD HH:MM:SS", empty when the visit has none), then the table
// count and each table: name, column count, column names, row count and
// for each row one value per column. A text is a 32-bit length and its
// bytes; a value is a kind byte (0 null, 1 integer, 2 double, 3 text,
// 4 blob, 5 date-time as text) and its data (integer 8 bytes, double
// 8 bytes IEEE, text, blob and date-time as texts).
//
// The file does not depend on the backend it came from. A date-time is
// always kind 5 with the text "YYYY-MM-DD HH:MM:SS" (the stored wall-clock
// time, whole seconds, no zone): the export types the schema's date-time
// columns whichever backend stores them as text, and the import binds them
// as date-times, which each backend stores in its own form. The import
// also takes that text as a text value for a date-time column.
struct QVXArchiveTable
{
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<QVXDbValue>> rows;
};

struct QVXVisitArchive
{
    static constexpr uint16_t formatVersion = 1;
    // A file larger than this is refused before it is read.
    static constexpr size_t maximumFileBytes = 512u * 1024u * 1024u;

    std::string patientIDNum;
    std::string lastName;
    std::string firstName;
    // Null (all fields 0) when the visit has no date.
    TIMESTAMP_STRUCT visitDateTime{};
    std::vector<QVXArchiveTable> tables;

    const QVXArchiveTable* FindTable(const std::string& name) const;

    std::string Encode() const;
    // Strict: the whole of the bytes must form one archive of this format
    // version with a matching checksum, within the size limits, with one
    // patient row and one visit row. Nothing is kept on failure.
    static bool Decode(const std::string& bytes, QVXVisitArchive& archive, std::string& error);
};

// Reads and decodes a file.
bool QVXReadVisitArchive(const std::string& path, QVXVisitArchive& archive, std::string& error);

// Reads the visit of the database (the patient's key and the visit's id).
bool QVXExportVisit(QVXDbConnection& database, const std::string& patientGUID, int32_t visitID,
                    QVXVisitArchive& archive, std::string& error);

// Stores the archive's visit in the database in one transaction: all of it
// or, on any failure, nothing. Its patient is the stored patient with the
// same key, else the stored patient with the same non-empty identification
// number, else the archive's patient, added. The same visit is one with the
// visit's key or one of that patient at the same date-time: with
// replaceExisting it goes first; without, the import is refused and
// alreadyStored set. A data-file name that a stored visit holds is replaced
// by the first free one.
bool QVXImportVisit(QVXDbConnection& database, const QVXVisitArchive& archive, bool replaceExisting,
                    std::string& error, int32_t* newVisitID = nullptr, bool* alreadyStored = nullptr);

// CRC-32 (IEEE 802.3) of the bytes.
uint32_t QVXCrc32(const void* data, size_t size);
