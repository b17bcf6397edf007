#pragma once
// An INI file with the usual profile semantics: "[Section]" headers followed by
// "key=value" lines; sections and keys compared without regard to case; keys and values
// trimmed of blanks; the first of two equal sections or keys wins. A value that starts or
// ends with a blank, or that starts and ends with a double quote, is written inside a
// pair of double quotes, and a value read inside a pair has them removed (as the
// platform's profile functions do), so that every value reads back as it was written.
// Sections and keys are found through hash tables: reading a file and all its keys takes
// time in proportion to its size.
//
// A file larger than kMaxIniFileBytes, locked by another program or otherwise unreadable
// reads as empty, and such an object never writes over it: what the file holds is kept.
//
// Unlike the platform's profile functions the file is written as UTF-8 (a legacy ANSI or
// UTF-16LE file is still read), and writes are kept in memory until Commit() or
// destruction, which replace the file in one atomic step: a crash or a full disk leaves
// either the old or the new file, never a half-written one. A batch of writes therefore
// costs one replace.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Forms {

// Configuration and list files are small; anything larger is damage or junk, and reading
// it whole would cost memory out of all proportion.
constexpr std::uint64_t kMaxIniFileBytes = 4ull * 1024 * 1024;

class IniFile
{
public:
    // How the file was found when the object was made.
    enum class LoadStatus
    {
        Read,       // read (an empty file included)
        Absent,     // no such file: it is created by the first commit
        TooLarge,   // larger than kMaxIniFileBytes
        Locked,     // held by another program without sharing
        Unreadable, // any other failure
    };

    explicit IniFile(std::wstring path);
    // Commits pending changes; a failure is logged, never thrown.
    ~IniFile();

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::wstring& FileName() const { return mPath; }

    LoadStatus GetLoadStatus() const { return mLoadStatus; }
    // True when the file exists but could not be read: the object reads as empty and
    // never writes the file (Commit fails with a log line), so its bytes are kept.
    bool LoadFailed() const;

    // The trimmed value (without a pair of enclosing double quotes), or `defaultValue`
    // when the key is missing. Reads see pending writes.
    std::wstring ReadString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& defaultValue) const;
    // A decimal integer (optional sign); a missing key, an empty value, any other text or
    // a number outside the int range gives `defaultValue`.
    int ReadInteger(const std::wstring& section, const std::wstring& key, int defaultValue) const;
    // An integer value: 0 is false, any other integer true; anything else gives
    // `defaultValue`.
    bool ReadBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const;

    // Set a key (created at the end of its section, the section at the end of the file).
    // Line breaks in a value are replaced by blanks so that a value stays one line; the
    // value is quoted where it would not read back as it is.
    // A section or key that cannot be written as such (empty, containing a line break, a
    // key containing '=' or starting with '[') is refused with a log line.
    void WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void WriteInteger(const std::wstring& section, const std::wstring& key, int value);
    // Writes "1" or "0".
    void WriteBool(const std::wstring& section, const std::wstring& key, bool value);

    // Removes the section with all its lines.
    void EraseSection(const std::wstring& section);
    // Removes one key.
    void DeleteKey(const std::wstring& section, const std::wstring& key);

    bool SectionExists(const std::wstring& section) const;
    bool ValueExists(const std::wstring& section, const std::wstring& key) const;
    // Section names in file order.
    std::vector<std::wstring> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::wstring> ReadSection(const std::wstring& section) const;

    // True when changes wait for Commit().
    bool IsModified() const { return !mPending.empty(); }

    // Writes the pending changes. The file is read again first and the changes are made
    // on what it holds now, so that changes made through another object in the meantime
    // are kept. Then a new file is written beside it, flushed, and moved over the old one.
    // Returns true when nothing was pending or the replace succeeded. On failure the old
    // file is left as it was, the changes stay pending (a later Commit tries again) and
    // the failure is logged. A file that exists but cannot be read, now or when the object
    // was made, is never replaced, so that its contents are not lost.
    bool Commit();

    // The name of the file written beside the target before the replace.
    static std::wstring TempPathFor(const std::wstring& path);

    struct Line
    {
        std::wstring text;  // the line as read or written, without the line break
        std::wstring key;   // trimmed key; empty for comments, blank and other lines
        std::wstring value; // trimmed value, a pair of enclosing double quotes removed
        bool isEntry = false;
    };
    struct Section
    {
        std::wstring name; // trimmed name; the lines before the first header have none
        bool hasHeader = false;
        std::vector<Line> lines;
    };
    struct Document
    {
        std::vector<Section> sections;
    };

private:
    struct Change
    {
        enum class Kind
        {
            Write,
            EraseSection,
            DeleteKey
        } kind;
        std::wstring section;
        std::wstring key;
        std::wstring value;
    };

    struct Index; // hash tables of the document's sections and keys

    static void Apply(Document& document, Index& index, const Change& change);
    void Record(Change change);

    std::wstring mPath;
    LoadStatus mLoadStatus = LoadStatus::Absent;
    bool mRefusalLogged = false;
    Document mDocument; // the file as loaded, with the pending changes made on it
    std::unique_ptr<Index> mIndex;
    std::vector<Change> mPending;
};

// Parses INI text (already decoded); exposed for tests and tools.
IniFile::Document ParseIni(const std::wstring& text);
// The text a value is written as: quoted when it starts or ends with a blank or starts and
// ends with a double quote, as it is otherwise.
std::wstring QuoteIniValue(const std::wstring& value);
// The value a trimmed text reads as: a pair of enclosing double quotes removed.
std::wstring UnquoteIniValue(const std::wstring& text);
// The text of a document, lines ended by CR LF.
std::wstring FormatIni(const IniFile::Document& document);

} // namespace Forms
