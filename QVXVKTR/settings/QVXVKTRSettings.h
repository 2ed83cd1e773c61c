#pragma once

#include "QVXOleDateTime.h"
#include "QVXSettingsKey.h"

#include <cstdint>
#include <string>
#include <vector>

// A keyed settings section of the hardware layer: a named list of entries,
// each with an id, a name and a value kept as text. A section travels as a
// registry key (one string value per entry), as a packed blob (the form kept
// in instrument memory and record/playback files) or as text lines (name,
// blank, value). Segments and flag bits choose which entries go where.
//
// Subclasses name the section and add their entries with defaults when they
// are built; they override the reads only to recompute what they derive from
// the entries.
class QVXVKTRSettings
{
public:
    // Entry flag bits: media an entry is kept out of. Other bits are the
    // owner's.
    static constexpr uint32_t NOT_IN_REGISTRY = 1;
    static constexpr uint32_t NOT_IN_BLOB = 2;
    static constexpr uint32_t NOT_IN_TEXT = 4;

    // Segment argument of the writes that takes every entry.
    static constexpr int ALL_SEGMENTS = -1;

    QVXVKTRSettings() = default;
    virtual ~QVXVKTRSettings();

    // The section's subkey below the parent; entries without a value there
    // keep theirs. A stored value that was the program's default when it
    // was written (or an earlier version's default, in a section written
    // before defaults were recorded) is not a choice: the entry keeps the
    // program's present default. False when the key cannot be created or
    // read.
    virtual bool LoadRegistry(const QVXSettingsKey& parentKey);
    // Writes the entries taken and deletes the values of the others; records
    // which of the written values are only the program's default.
    virtual bool StoreRegistry(int segment, const QVXSettingsKey& parentKey);
    virtual bool StoreRegistry(const QVXSettingsKey& parentKey);
    // False for a blob that is not version 0 or is cut short or malformed;
    // nothing changes then. Entries absent from the blob keep their values.
    virtual bool ReadBlob(const std::vector<uint8_t>& blob);
    virtual bool WriteBlob(int segment, std::vector<uint8_t>& blob);
    virtual bool WriteBlob(std::vector<uint8_t>& blob);
    // Stops with false at a line without a name before its first blank;
    // the lines before it have been read.
    virtual bool ReadText(const std::vector<std::string>& lines);
    virtual bool WriteText(int segment, std::vector<std::string>& lines);
    virtual bool WriteText(std::vector<std::string>& lines);

    void SetSectionName(const std::string& name);
    // When set, entries still at their default are left out of every write.
    void SetWriteChangedOnly(bool changedOnly) { m_writeChangedOnly = changedOnly; }
    bool GetWriteChangedOnly() const { return m_writeChangedOnly; }

    // False for an id outside 0 to 65535, a name that is empty or only
    // blanks, or an id or name (blanks removed) already present.
    bool AddEntry(int32_t id, const std::string& name);
    bool AddEntry(int32_t id, const std::string& name, const std::string& defaultText);
    bool AddEntry(int32_t id, int32_t segment, const std::string& name, const std::string& defaultText);
    int FindEntryById(int32_t id) const;
    // Exact and case-sensitive.
    int FindEntryByName(const std::string& name) const;
    int32_t GetIdByName(const std::string& name) const;
    // Whether any bit of the mask was set before; clear removes the bits,
    // otherwise they are added.
    bool SetEntryFlags(int32_t id, uint32_t mask, bool clear);
    void SetSegmentFlags(int32_t segment, uint32_t mask, bool clear);
    // The old segment, -1 for an unknown id.
    int32_t SetEntrySegment(int32_t id, int32_t segment);
    void RemoveAllEntries();

    // The entry's present value is the program's default on this machine,
    // not a person's choice; AddEntry's default text is one already.
    void MarkAsDefault(int32_t id);
    // A value an earlier version gave the entry by default.
    void AddEarlierDefault(int32_t id, const std::string& text);
    // Whether the value was chosen (read back as chosen, or set away from the
    // program's default) rather than left at the program's default.
    bool IsChosen(int32_t id) const;

    // Unknown ids read as an empty text and write nothing.
    std::string GetDefault(int32_t id) const;
    std::string GetString(int32_t id) const;
    // Line feeds are dropped; values are cut to 65535 characters.
    void SetString(int32_t id, const std::string& text);

    bool GetBool(int32_t id) const;
    void SetBool(int32_t id, bool value);
    int32_t GetInt(int32_t id) const;
    void SetInt(int32_t id, int32_t value);
    double GetDouble(int32_t id) const;
    void SetDouble(int32_t id, double value);
    // Invalid when the text is not a date-time; an invalid value is stored
    // as the empty text.
    QVXOleDateTime GetDateTime(int32_t id) const;
    void SetDateTime(int32_t id, const QVXOleDateTime& value);
    // The getters empty the caller's array first; items are comma-separated.
    void GetDoubleArray(int32_t id, std::vector<double>& values) const;
    void SetDoubleArray(int32_t id, const std::vector<double>& values);
    void GetIntArray(int32_t id, std::vector<int32_t>& values) const;
    void SetIntArray(int32_t id, const std::vector<int32_t>& values);
    void GetBoolArray(int32_t id, std::vector<bool>& values) const;
    void SetBoolArray(int32_t id, const std::vector<bool>& values);

private:
    struct Entry
    {
        int32_t id = 0;
        uint32_t flags = 0;
        int32_t segment = 0;
        std::string name;
        std::string value;
        std::string defaultValue;
        // What the program gives the entry when nobody chose a value.
        std::string programValue;
        std::vector<std::string> earlierDefaults;
        bool chosen = false;
    };

    bool IsChosen(const Entry& entry) const;
    bool WasWrittenAsDefault(const Entry& entry, const std::string& stored,
                             const QVXSettingsKey& records) const;

    // Whether a write to the medium with the given flag bit takes the entry.
    bool IsTaken(const Entry& entry, uint32_t mediumFlag, int segment) const;
    const Entry* FindEntry(int32_t id) const;

    bool m_writeChangedOnly = false;
    std::string m_sectionName;
    std::vector<Entry> m_entries;
};
