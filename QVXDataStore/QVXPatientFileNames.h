#pragma once

// The names of the files that hold patient data beside a database, for the
// programs that write them and for the look after older ones.

inline constexpr const char* QVXBackupExtension = ".bak";
// An exported visit, which the import reads, and an exported summary.
inline constexpr const char* QVXVisitFileExtension = ".cow";
inline constexpr const char* QVXSummaryFileExtension = ".sum";
// A report printed to a file.
inline constexpr const char* QVXReportFileExtension = ".pdf";

// The pending audit trail in the data home; beside it the lines a post
// refused, the next pending file while it is written, and a pending file set
// aside because it could not be read (the mark, then its time).
inline constexpr const char* QVXPendingAuditFileName = "QVXPA.qvx";
inline constexpr const char* QVXPendingAuditRefusedSuffix = ".refused";
inline constexpr const char* QVXPendingAuditNextSuffix = ".new";
inline constexpr const char* QVXPendingAuditUnreadableMark = ".unreadable-";
