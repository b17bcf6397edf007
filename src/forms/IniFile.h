#pragma once
// An INI file with the usual profile semantics: "[Section]" headers followed by
// "key=value" lines; sections and keys compared without regard to case; keys and values
// trimmed of blanks; the first of two equal sections or keys wins.
//
// Unlike the platform's profile functions the file is written as UTF-8 (a legacy ANSI or
// UTF-16LE file is still read), and writes are kept in memory until Commit() or
// destruction, which replace the file in one atomic step: a crash or a full disk leaves
// either the old or the new file, never a half-written one. A batch of writes therefore
// costs one replace.

#include <string>
#include <vector>

namespace Forms {

class IniFile {
public:
    explicit IniFile(std::wstring path);
    // Commits pending changes; a failure is logged, never thrown.
    ~IniFile();

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::wstring& FileName() const { return mPath; }

    // The trimmed value, or `defaultValue` when the key is missing. Reads see pending
    // writes.
    std::wstring ReadString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& defaultValue) const;
    // A decimal integer (optional sign); a missing key, an empty value, any other text or
    // a number outside the int range gives `defaultValue`.
    int ReadInteger(const std::wstring& section, const std::wstring& key, int defaultValue) const;
    // An integer value: 0 is false, any other integer true; anything else gives
    // `defaultValue`.
    bool ReadBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const;

    // Set a key (created at the end of its section, the section at the end of the file).
    // Line breaks in a value are replaced by blanks so that a value stays one line.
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
    // the failure is logged. A file that exists but cannot be read is never replaced, so
    // that its contents are not lost.
    bool Commit();

    // The name of the file written beside the target before the replace.
    static std::wstring TempPathFor(const std::wstring& path);

    struct Line {
        std::wstring text;  // the line as read or written, without the line break
        std::wstring key;   // trimmed key; empty for comments, blank and other lines
        std::wstring value; // trimmed value
        bool isEntry = false;
    };
    struct Section {
        std::wstring name; // trimmed name; the lines before the first header have none
        bool hasHeader = false;
        std::vector<Line> lines;
    };
    struct Document {
        std::vector<Section> sections;
    };

private:
    struct Change {
        enum class Kind { Write, EraseSection, DeleteKey } kind;
        std::wstring section;
        std::wstring key;
        std::wstring value;
    };

    static void Apply(Document& document, const Change& change);
    void Record(Change change);

    std::wstring mPath;
    Document mDocument;         // the file as loaded, with the pending changes made on it
    std::vector<Change> mPending;
};

// Parses INI text (already decoded); exposed for tests and tools.
IniFile::Document ParseIni(const std::wstring& text);
// The text of a document, lines ended by CR LF.
std::wstring FormatIni(const IniFile::Document& document);

} // namespace Forms
