#include "forms/IniFile.h"

#include "forms/Encoding.h"
#include "forms/FileBytes.h"
#include "forms/Handles.h"
#include "toolkit/Log.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cwctype>
#include <optional>

namespace Forms {

namespace {

constexpr const wchar_t* kBlanks = L" \t\f\v";

std::wstring Trim(const std::wstring& text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Case-insensitive comparison of names, the way the profile functions compare them.
bool SameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    if (a.empty()) {
        return true;
    }
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

using Document = IniFile::Document;
using Section = IniFile::Section;
using Line = IniFile::Line;

Section* FindSection(Document& document, const std::wstring& name)
{
    for (auto& section : document.sections) {
        if (section.hasHeader && SameName(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

const Section* FindSection(const Document& document, const std::wstring& name)
{
    return FindSection(const_cast<Document&>(document), name);
}

const Line* FindEntry(const Document& document, const std::wstring& section, const std::wstring& key)
{
    const Section* found = FindSection(document, section);
    if (found == nullptr) {
        return nullptr;
    }
    for (const auto& line : found->lines) {
        if (line.isEntry && SameName(line.key, key)) {
            return &line;
        }
    }
    return nullptr;
}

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
    return !name.empty() && !HasLineBreak(name) && name.find(L']') == std::wstring::npos;
}

bool IsWritableKey(const std::wstring& key)
{
    return !key.empty() && !HasLineBreak(key) && key.find(L'=') == std::wstring::npos &&
           key.front() != L'[' && key.front() != L';';
}

bool IsBlank(const Line& line)
{
    return line.text.find_first_not_of(kBlanks) == std::wstring::npos;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult LoadDocument(const std::wstring& path, Document& document)
{
    DWORD error = 0;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path, &error);
    if (!bytes) {
        document = {};
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return ReadResult::Missing;
        }
        LOG_ERR("Forms::IniFile::Load", L"Cannot read " << path << L", error " << error);
        return ReadResult::Failed;
    }
    document = ParseIni(DecodeTextDetect(bytes->data(), bytes->size()));
    return ReadResult::Ok;
}

} // namespace

IniFile::Document ParseIni(const std::wstring& text)
{
    Document document;
    document.sections.push_back(Section{}); // lines before the first header
    std::size_t pos = 0;
    if (!text.empty() && text[0] == 0xFEFF) {
        pos = 1;
    }
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", pos);
        std::wstring raw = text.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        if (end == std::wstring::npos) {
            pos = text.size();
        } else {
            pos = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
        }

        const std::wstring trimmed = Trim(raw);
        if (!trimmed.empty() && trimmed.front() == L'[') {
            const auto close = trimmed.find(L']');
            Section section;
            section.name = Trim(trimmed.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
            section.hasHeader = true;
            section.lines.push_back(Line{std::move(raw), {}, {}, false});
            document.sections.push_back(std::move(section));
            continue;
        }
        Line line{std::move(raw), {}, {}, false};
        if (!trimmed.empty() && trimmed.front() != L';') {
            const auto equals = trimmed.find(L'=');
            line.key = Trim(trimmed.substr(0, equals));
            line.value = equals == std::wstring::npos ? std::wstring{} : Trim(trimmed.substr(equals + 1));
            line.isEntry = !line.key.empty();
        }
        document.sections.back().lines.push_back(std::move(line));
    }
    return document;
}

std::wstring FormatIni(const IniFile::Document& document)
{
    std::wstring text;
    for (const auto& section : document.sections) {
        for (const auto& line : section.lines) {
            text += line.text;
            text += L"\r\n";
        }
    }
    return text;
}

IniFile::IniFile(std::wstring path) : mPath(std::move(path))
{
    LoadDocument(mPath, mDocument);
}

IniFile::~IniFile()
{
    try {
        Commit();
    } catch (...) {
        // Nothing may escape a destructor; Commit logs its own failures.
    }
}

std::wstring IniFile::ReadString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue) const
{
    const Line* line = FindEntry(mDocument, Trim(section), Trim(key));
    return line != nullptr ? line->value : defaultValue;
}

int IniFile::ReadInteger(const std::wstring& section, const std::wstring& key, int defaultValue) const
{
    const Line* line = FindEntry(mDocument, Trim(section), Trim(key));
    if (line == nullptr) {
        return defaultValue;
    }
    return ParseInteger(line->value).value_or(defaultValue);
}

bool IniFile::ReadBool(const std::wstring& section, const std::wstring& key, bool defaultValue) const
{
    const Line* line = FindEntry(mDocument, Trim(section), Trim(key));
    if (line == nullptr) {
        return defaultValue;
    }
    const std::optional<int> value = ParseInteger(line->value);
    return value ? *value != 0 : defaultValue;
}

void IniFile::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    const std::wstring sectionName = Trim(section);
    const std::wstring keyName = Trim(key);
    if (!IsWritableSection(sectionName) || !IsWritableKey(keyName)) {
        LOG_ERR("Forms::IniFile::WriteString",
                L"Refused to write [" << section << L"] " << key << L" to " << mPath);
        return;
    }
    std::wstring oneLine = value;
    std::replace_if(oneLine.begin(), oneLine.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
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
    Record(Change{Change::Kind::EraseSection, Trim(section), {}, {}});
}

void IniFile::DeleteKey(const std::wstring& section, const std::wstring& key)
{
    Record(Change{Change::Kind::DeleteKey, Trim(section), Trim(key), {}});
}

bool IniFile::SectionExists(const std::wstring& section) const
{
    return FindSection(mDocument, Trim(section)) != nullptr;
}

bool IniFile::ValueExists(const std::wstring& section, const std::wstring& key) const
{
    return FindEntry(mDocument, Trim(section), Trim(key)) != nullptr;
}

std::vector<std::wstring> IniFile::ReadSections() const
{
    std::vector<std::wstring> names;
    for (const auto& section : mDocument.sections) {
        if (!section.hasHeader) {
            continue;
        }
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::wstring& name) { return SameName(name, section.name); });
        if (!seen) {
            names.push_back(section.name);
        }
    }
    return names;
}

std::vector<std::wstring> IniFile::ReadSection(const std::wstring& section) const
{
    std::vector<std::wstring> keys;
    const Section* found = FindSection(mDocument, Trim(section));
    if (found == nullptr) {
        return keys;
    }
    for (const auto& line : found->lines) {
        if (!line.isEntry) {
            continue;
        }
        const bool seen =
            std::any_of(keys.begin(), keys.end(), [&](const std::wstring& name) { return SameName(name, line.key); });
        if (!seen) {
            keys.push_back(line.key);
        }
    }
    return keys;
}

void IniFile::Record(Change change)
{
    Apply(mDocument, change);
    mPending.push_back(std::move(change));
}

void IniFile::Apply(Document& document, const Change& change)
{
    switch (change.kind) {
    case Change::Kind::EraseSection: {
        auto& sections = document.sections;
        sections.erase(std::remove_if(sections.begin(), sections.end(),
                                      [&](const Section& s) { return s.hasHeader && SameName(s.name, change.section); }),
                       sections.end());
        return;
    }
    case Change::Kind::DeleteKey: {
        Section* section = FindSection(document, change.section);
        if (section != nullptr) {
            auto& lines = section->lines;
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [&](const Line& l) { return l.isEntry && SameName(l.key, change.key); }),
                        lines.end());
        }
        return;
    }
    case Change::Kind::Write:
        break;
    }

    Section* section = FindSection(document, change.section);
    if (section == nullptr) {
        Section added;
        added.name = change.section;
        added.hasHeader = true;
        added.lines.push_back(Line{L"[" + change.section + L"]", {}, {}, false});
        document.sections.push_back(std::move(added));
        section = &document.sections.back();
    }
    for (auto& line : section->lines) {
        if (line.isEntry && SameName(line.key, change.key)) {
            // The key keeps the spelling it has in the file.
            line.value = Trim(change.value);
            line.text = line.key + L"=" + change.value;
            return;
        }
    }
    // A new key goes after the section's last non-blank line, so that blank lines that
    // separate it from the next section stay where they are.
    auto& lines = section->lines;
    auto insertAt = lines.end();
    while (insertAt != lines.begin() && IsBlank(*(insertAt - 1))) {
        --insertAt;
    }
    lines.insert(insertAt, Line{change.key + L"=" + change.value, change.key, Trim(change.value), true});
}

std::wstring IniFile::TempPathFor(const std::wstring& path)
{
    return path + L".tmp";
}

bool IniFile::Commit()
{
    if (mPending.empty()) {
        return true;
    }
    Document current;
    if (LoadDocument(mPath, current) == ReadResult::Failed) {
        LOG_ERR("Forms::IniFile::Commit", L"Not replacing unreadable " << mPath);
        return false;
    }
    for (const auto& change : mPending) {
        Apply(current, change);
    }
    const std::string bytes = WideToUtf8(FormatIni(current));
    if (!ReplaceFileAtomically(mPath, TempPathFor(mPath), bytes.data(), bytes.size())) {
        return false;
    }
    mDocument = std::move(current);
    mPending.clear();
    return true;
}

} // namespace Forms
