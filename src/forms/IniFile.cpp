/*
 * Reads, edits and writes INI text while keeping every original line, comments and blank lines
 * included. ParseIni splits text into sections of lines, with a first section for lines before any
 * header, and FormatIni joins them back with CRLF. IniFile loads a document and an Index of
 * positions into it at construction. Record applies each write or delete to that document at once
 * and also queues it in mPending. Commit rereads the file, replays the queue on the fresh copy and
 * replaces the file, so entries changed by others since loading survive. The destructor commits as
 * well.
 */
#include "forms/IniFile.h"

#include "forms/Encoding.h"
#include "forms/FileBytes.h"
#include "toolkit/Handles.h"
#include "toolkit/Log.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwchar>
#include <optional>
#include <unordered_map>

namespace Forms {

namespace {

using Document = IniFile::Document;
using Section = IniFile::Section;
using Line = IniFile::Line;

// Accepts an optional sign and then decimal digits only; empty text, a bare sign and any blank are
// refused. The loop stops once the magnitude passes INT_MAX + 1, so the long long never overflows;
// 2147483648 passes only with a minus sign, as INT_MIN.
std::optional<int> ParseInteger(const std::wstring& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

bool HasLineBreak(const std::wstring& text)
{
    return text.find_first_of(L"\r\n") != std::wstring::npos;
}

// Names that would read back as something else are refused rather than written.
bool IsWritableSection(const std::wstring& name)
{
    // A ']' inside the name would end the header early when the file is read back, so "a]b" would
    // return as section "a".
    return !name.empty() && !HasLineBreak(name) && name.find(L']') == std::wstring::npos;
}

bool IsWritableKey(const std::wstring& key)
{
    // A '=' would split the key when read back, a leading '[' would make the line a header, and a
    // leading ';' would make it a comment.
    return !key.empty() && !HasLineBreak(key) && key.find(L'=') == std::wstring::npos &&
           key.front() != L'[' && key.front() != L';';
}

bool IsBlank(const Line& line)
{
    // True for an empty line or one made only of kBlanks characters.
    return line.text.find_first_not_of(kBlanks) == std::wstring::npos;
}

const wchar_t* StatusText(IniFile::LoadStatus status)
{
    switch (status) {
    case IniFile::LoadStatus::Read:
        return L"read";
    case IniFile::LoadStatus::Absent:
        return L"absent";
    case IniFile::LoadStatus::TooLarge:
        return L"too large";
    case IniFile::LoadStatus::Locked:
        return L"locked by another program";
    case IniFile::LoadStatus::Unreadable:
        return L"unreadable";
    }
    return L"unreadable";
}

bool IsFailure(IniFile::LoadStatus status)
{
    return status != IniFile::LoadStatus::Read && status != IniFile::LoadStatus::Absent;
}

// Fills document even on failure, with the parse of empty text, so the leading section always
// exists. A missing file or folder counts as Absent without logging, and IsFailure does not treat
// that as failure, so Commit can create the file.
IniFile::LoadStatus LoadDocument(const std::wstring& path, Document& document)
{
    const char* const func = "Forms::IniFile::Load";
    DWORD error = 0;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path, &error, kMaxIniFileBytes);
    if (bytes) {
        document = ParseIni(DecodeTextDetect(bytes->data(), bytes->size()));
        return IniFile::LoadStatus::Read;
    }
    document = ParseIni(std::wstring());
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return IniFile::LoadStatus::Absent;
    case ERROR_FILE_TOO_LARGE:
        LOG_ERR(func, L"Refused " << path << L": larger than " << kMaxIniFileBytes << L" bytes");
        return IniFile::LoadStatus::TooLarge;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        LOG_ERR(func, L"Cannot read " << path << L": locked by another program, error " << error);
        return IniFile::LoadStatus::Locked;
    default:
        LOG_ERR(func, L"Cannot read " << path << L", error " << error);
        return IniFile::LoadStatus::Unreadable;
    }
}

} // namespace

// The first section of each name, and in it the first line of each key, by folded name.
// Only positions are kept, so the tables survive the vectors growing. A new key goes in
// before the blank lines that end its section; those are counted so that no write has to
// look for them.
struct IniFile::Index
{
    // lines maps each folded key to the position of its first entry line within section.lines;
    // blanksAtEnd counts the blank lines at the section's end.
    struct Keys
    {
        std::unordered_map<std::wstring, std::size_t> lines;
        std::size_t blanksAtEnd = 0;
    };
    std::unordered_map<std::wstring, std::size_t> sections;
    std::vector<Keys> keys; // one per section of the document

    static Keys IndexSection(const Section& section)
    {
        Keys result;
        for (std::size_t i = 0; i < section.lines.size(); ++i) {
            if (section.lines[i].isEntry) {
                // emplace does not overwrite, so a key repeated later in the section is ignored by
                // every read.
                result.lines.emplace(CaseBlindKey(section.lines[i].key), i); // the first one stays
            }
        }
        // Counts backwards from the last line. A headed section stops at its header line, which is
        // never blank, so the count cannot pass the header.
        while (result.blanksAtEnd < section.lines.size() &&
               IsBlank(section.lines[section.lines.size() - 1 - result.blanksAtEnd])) {
            ++result.blanksAtEnd;
        }
        return result;
    }

    void Rebuild(const Document& document)
    {
        sections.clear();
        keys.clear();
        keys.reserve(document.sections.size());
        for (std::size_t i = 0; i < document.sections.size(); ++i) {
            const Section& section = document.sections[i];
            if (section.hasHeader) {
                // Only the first section of each folded name is found by name. The headerless
                // leading section is never indexed, so entries above the first header cannot be
                // read or written by name.
                sections.emplace(CaseBlindKey(section.name), i);
            }
            keys.push_back(IndexSection(section));
        }
    }

    std::optional<std::size_t> FindSection(const std::wstring& name) const
    {
        const auto found = sections.find(CaseBlindKey(name));
        return found == sections.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    }

    const Line* FindEntry(const Document& document, const std::wstring& section,
                          const std::wstring& key) const
    {
        const std::optional<std::size_t> at = FindSection(section);
        if (!at) {
            return nullptr;
        }
        // keys runs parallel to document.sections, so the section position found by name also
        // indexes its key table.
        const auto& lines = keys[*at].lines;
        const auto found = lines.find(CaseBlindKey(key));
        return found == lines.end() ? nullptr : &document.sections[*at].lines[found->second];
    }
};

IniFile::Document ParseIni(const std::wstring& text)
{
    // Positions into the text rather than copies: a list file may hold many thousands of
    // lines.
    const auto isBlank = [](wchar_t c) { return std::wcschr(kBlanks, c) != nullptr && c != L'\0'; };
    const auto trimmedCopy = [&](std::size_t from, std::size_t to) {
        while (from < to && isBlank(text[from])) {
            ++from;
        }
        while (to > from && isBlank(text[to - 1])) {
            --to;
        }
        return text.substr(from, to - from);
    };

    Document document;
    // Gives lines before any header a section to go into, and FormatIni writes them back in place.
    document.sections.push_back(Section{}); // lines before the first header
    std::size_t pos = 0;
    // Skips a leading byte-order mark, so it does not become part of the first line.
    if (!text.empty() && text[0] == 0xFEFF) {
        pos = 1;
    }
    while (pos < text.size()) {
        const std::size_t found = text.find_first_of(L"\r\n", pos);
        const std::size_t end = found == std::wstring::npos ? text.size() : found;
        const std::size_t lineStart = pos;
        if (found == std::wstring::npos) {
            pos = text.size();
        } else {
            // CRLF counts as one break, and a lone CR or LF each end a line, so "a\r\rb" gives a
            // blank line between a and b.
            pos = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
        }

        std::size_t first = lineStart;
        while (first < end && isBlank(text[first])) {
            ++first;
        }
        Line line{text.substr(lineStart, end - lineStart), {}, {}, false};
        if (first < end && text[first] == L'[') {
            // Searched within the line only, or lines without one would each scan the
            // rest of the file.
            std::size_t close =
                static_cast<std::size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(first),
                                                   text.begin() + static_cast<std::ptrdiff_t>(end), L']') -
                                         text.begin());
            // With no ']' the name runs to the end of the line, minus trailing blanks, so "[Main "
            // gives section "Main".
            if (close == end) {
                close = end;
                while (close > first + 1 && isBlank(text[close - 1])) {
                    --close;
                }
            }
            Section section;
            section.name = trimmedCopy(first + 1, close);
            section.hasHeader = true;
            section.lines.push_back(std::move(line));
            document.sections.push_back(std::move(section));
            continue;
        }
        // Lines starting with ';' stay plain text. A non-blank line without '=' still becomes an
        // entry, with its trimmed text as key and an empty value, e.g. "Flag" gives key "Flag".
        if (first < end && text[first] != L';') {
            const std::size_t equals =
                static_cast<std::size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(first),
                                                   text.begin() + static_cast<std::ptrdiff_t>(end), L'=') -
                                         text.begin());
            line.key = trimmedCopy(first, equals);
            if (equals < end) {
                line.value = UnquoteIniValue(trimmedCopy(equals + 1, end));
            }
            // A line such as "=x" has an empty key and is kept as text only.
            line.isEntry = !line.key.empty();
        }
        document.sections.back().lines.push_back(std::move(line));
    }
    return document;
}

// Adds quotes when the value would otherwise lose blanks at its ends or its own outer quotes on
// reading, e.g. " a" is written as "\" a\"", and "\"x\"" as "\"\"x\"\"", which UnquoteIniValue
// turns back into "\"x\"".
std::wstring QuoteIniValue(const std::wstring& value)
{
    if (value.empty()) {
        return value;
    }
    const bool blankAtAnEnd =
        std::wcschr(kBlanks, value.front()) != nullptr || std::wcschr(kBlanks, value.back()) != nullptr;
    const bool quotedAlready = value.size() >= 2 && value.front() == L'"' && value.back() == L'"';
    return blankAtAnEnd || quotedAlready ? L"\"" + value + L"\"" : value;
}

std::wstring UnquoteIniValue(const std::wstring& text)
{
    // Removes exactly one pair of outer quotes.
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

std::wstring FormatIni(const IniFile::Document& document)
{
    // Reserves the text size plus 2 per line for the CRLF that every line gets, the last one
    // included.
    std::size_t size = 0;
    for (const auto& section : document.sections) {
        for (const auto& line : section.lines) {
            size += line.text.size() + 2;
        }
    }
    std::wstring text;
    text.reserve(size);
    for (const auto& section : document.sections) {
        for (const auto& line : section.lines) {
            text += line.text;
            text += L"\r\n";
        }
    }
    return text;
}

IniFile::IniFile(std::wstring path)
    : mPath(std::move(path))
    , mIndex(std::make_unique<Index>())
{
    // A failed load leaves an empty document, so reads give their defaults, and Commit later
    // refuses to write.
    mLoadStatus = LoadDocument(mPath, mDocument);
    mIndex->Rebuild(mDocument);
}

IniFile::~IniFile()
{
    try {
        Commit();
    } catch (...) {
        // Nothing may escape a destructor; Commit logs its own failures.
    }
}

bool IniFile::LoadFailed() const
{
    return IsFailure(mLoadStatus);
}

std::wstring IniFile::ReadString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue) const
{
    // Both names are trimmed, and the lookup is case-blind, so " main " finds [Main].
    const Line* line = mIndex->FindEntry(mDocument, TrimBlanks(section), TrimBlanks(key));
    return line != nullptr ? line->value : defaultValue;
}

int IniFile::ReadInteger(const std::wstring& section, const std::wstring& key, int defaultValue) const
{
    const Line* line = mIndex->FindEntry(mDocument, TrimBlanks(section), TrimBlanks(key));
    if (line == nullptr) {
        return defaultValue;
    }
    // A value that is not a whole integer in int range, such as "12abc", gives the default.
    return ParseInteger(line->value).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const
{
    const Line* line = mIndex->FindEntry(mDocument, TrimBlanks(section), TrimBlanks(key));
    if (line == nullptr) {
        return defaultValue;
    }
    const std::optional<int> value = ParseInteger(line->value);
    // Any non-zero integer is true; text such as "true" is not an integer and gives the default.
    return value ? *value != 0 : defaultValue;
}

void IniFile::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    const std::wstring sectionName = TrimBlanks(section);
    const std::wstring keyName = TrimBlanks(key);
    if (!IsWritableSection(sectionName) || !IsWritableKey(keyName)) {
        LOG_ERR("Forms::IniFile::WriteString",
                L"Refused to write [" << section << L"] " << key << L" to " << mPath);
        return;
    }
    // Line breaks become spaces so the value stays on one line, e.g. "a\nb" is stored as "a b".
    std::wstring oneLine = value;
    std::replace_if(
        oneLine.begin(), oneLine.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
    Record(Change{Change::Kind::Write, sectionName, keyName, std::move(oneLine)});
}

void IniFile::WriteInteger(const std::wstring& section, const std::wstring& key, int value)
{
    WriteString(section, key, std::to_wstring(value));
}

void IniFile::WriteBool(const std::wstring& section, const std::wstring& key, bool value)
{
    WriteString(section, key, value ? L"1" : L"0");
}

void IniFile::EraseSection(const std::wstring& section)
{
    Record(Change{Change::Kind::EraseSection, TrimBlanks(section), {}, {}});
}

void IniFile::DeleteKey(const std::wstring& section, const std::wstring& key)
{
    Record(Change{Change::Kind::DeleteKey, TrimBlanks(section), TrimBlanks(key), {}});
}

bool IniFile::SectionExists(const std::wstring& section) const
{
    return mIndex->FindSection(TrimBlanks(section)).has_value();
}

bool IniFile::ValueExists(const std::wstring& section, const std::wstring& key) const
{
    return mIndex->FindEntry(mDocument, TrimBlanks(section), TrimBlanks(key)) != nullptr;
}

std::vector<std::wstring> IniFile::ReadSections() const
{
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < mDocument.sections.size(); ++i) {
        const Section& section = mDocument.sections[i];
        // Listed where a name first appears.
        if (section.hasHeader && mIndex->FindSection(section.name) == i) {
            names.push_back(section.name);
        }
    }
    return names;
}

std::vector<std::wstring> IniFile::ReadSection(const std::wstring& section) const
{
    std::vector<std::wstring> keys;
    const std::optional<std::size_t> at = mIndex->FindSection(TrimBlanks(section));
    if (!at) {
        return keys;
    }
    const auto& lines = mDocument.sections[*at].lines;
    const auto& index = mIndex->keys[*at].lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Listed where a key first appears.
        if (lines[i].isEntry && index.at(CaseBlindKey(lines[i].key)) == i) {
            keys.push_back(lines[i].key);
        }
    }
    return keys;
}

void IniFile::Record(Change change)
{
    // Applied at once so reads see the change before Commit; kept so Commit can replay it on the
    // freshly read file.
    Apply(mDocument, *mIndex, change);
    mPending.push_back(std::move(change));
}

void IniFile::Apply(Document& document, Index& index, const Change& change)
{
    switch (change.kind) {
    case Change::Kind::EraseSection: {
        // Removes every headed section with the folded name, duplicates included. Later sections
        // shift position, so the whole index is rebuilt.
        if (!index.FindSection(change.section)) {
            return;
        }
        const std::wstring folded = CaseBlindKey(change.section);
        auto& sections = document.sections;
        sections.erase(
            std::remove_if(sections.begin(), sections.end(),
                           [&](const Section& s) { return s.hasHeader && CaseBlindKey(s.name) == folded; }),
            sections.end());
        index.Rebuild(document);
        return;
    }
    case Change::Kind::DeleteKey: {
        const std::optional<std::size_t> at = index.FindSection(change.section);
        if (at) {
            const std::wstring folded = CaseBlindKey(change.key);
            auto& lines = document.sections[*at].lines;
            // Removes every entry of the key, duplicates included, but only in the first section
            // of that name. Its line positions move, so only that section is re-indexed.
            lines.erase(
                std::remove_if(lines.begin(), lines.end(),
                               [&](const Line& l) { return l.isEntry && CaseBlindKey(l.key) == folded; }),
                lines.end());
            index.keys[*at] = Index::IndexSection(document.sections[*at]);
        }
        return;
    }
    case Change::Kind::Write:
        break;
    }

    std::optional<std::size_t> at = index.FindSection(change.section);
    if (!at) {
        // A missing section is appended at the end with its header line. No other positions shift,
        // so the index is extended rather than rebuilt.
        Section added;
        added.name = change.section;
        added.hasHeader = true;
        added.lines.push_back(Line{L"[" + change.section + L"]", {}, {}, false});
        document.sections.push_back(std::move(added));
        at = document.sections.size() - 1;
        index.sections.emplace(CaseBlindKey(change.section), *at);
        index.keys.push_back(Index::IndexSection(document.sections.back()));
    }
    Section& section = document.sections[*at];
    Index::Keys& keys = index.keys[*at];
    // The line keeps the value and its text keeps the quoted form, so a read gives back exactly
    // what was written.
    const std::wstring text = QuoteIniValue(change.value);
    const std::wstring folded = CaseBlindKey(change.key);
    const auto found = keys.lines.find(folded);
    if (found != keys.lines.end()) {
        // The key keeps the spelling it has in the file.
        Line& line = section.lines[found->second];
        line.value = change.value;
        // The whole line is rewritten as key=quoted value, which drops any blanks the file had
        // around '='.
        line.text = line.key + L"=" + text;
        return;
    }
    // A new key goes after the section's last non-blank line, so that blank lines that
    // separate it from the next section stay where they are; only those blank lines move.
    auto& lines = section.lines;
    // E.g. lines [header, a=1, blank, blank] have blanksAtEnd 2, so the new key goes in at 2, and
    // the blanks move to 3 and 4. Earlier positions, and the blank count, stay as they were.
    const std::size_t insertAt = lines.size() - keys.blanksAtEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                 Line{change.key + L"=" + text, change.key, change.value, true});
    keys.lines.emplace(folded, insertAt);
}

std::wstring IniFile::TempPathFor(const std::wstring& path)
{
    // The temporary file sits beside the target, in the same folder.
    return path + L".tmp";
}

bool IniFile::Commit()
{
    // With nothing pending the file is not touched, not even reread.
    if (mPending.empty()) {
        return true;
    }
    if (LoadFailed()) {
        // The file was not read, so whatever is pending was made without it: writing
        // would replace the user's data with defaults.
        if (!mRefusalLogged) {
            // Logged only once per IniFile, although every later Commit, the destructor's
            // included, refuses again.
            LOG_ERR("Forms::IniFile::Commit", L"Not writing " << mPath << L": it was "
                                                              << StatusText(mLoadStatus)
                                                              << L" when read, and is left as it is");
            mRefusalLogged = true;
        }
        return false;
    }
    Document current;
    // Rereads so that entries changed by other programs since loading survive. An absent file is
    // accepted and starts from an empty document.
    if (IsFailure(LoadDocument(mPath, current))) {
        LOG_ERR("Forms::IniFile::Commit", L"Not replacing unreadable " << mPath);
        return false;
    }
    auto index = std::make_unique<Index>();
    index->Rebuild(current);
    for (const auto& change : mPending) {
        Apply(current, *index, change);
    }
    // The text is always written as UTF-8, whatever encoding DecodeTextDetect found on reading.
    const std::string bytes = WideToUtf8(FormatIni(current));
    if (!ReplaceFileAtomically(mPath, TempPathFor(mPath), bytes.data(), bytes.size())) {
        // On failure the document and queue stay as they are, so a later Commit, or the
        // destructor, tries again.
        return false;
    }
    // On success the merged document replaces the one in memory and the queue is emptied, so reads
    // now also show what others had written.
    mDocument = std::move(current);
    mIndex = std::move(index);
    mPending.clear();
    return true;
}

} // namespace Forms
