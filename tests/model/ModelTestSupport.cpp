/*
 * Provides the disk and OLE set-up the model tests share: a uniquely named temporary folder
 * removed on destruction, byte and UTF-8 file access, shell links, sorted folder listings and file
 * times. OLE is initialized once for the whole test program through a gtest environment registered
 * during static initialization. Helpers that fail an ASSERT_* return only from themselves, so the
 * calling test keeps running unless it checks for a fatal failure.
 */
#include "ModelTestSupport.h"

#include "forms/Encoding.h"
#include "model/ShellUtil.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ModelTest {

namespace {

// Shell links and drag data need OLE on the test thread, as the application sets it up.
class OleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override { ::OleUninitialize(); }
};

// Registered before main runs; gtest takes ownership of the environment and deletes it, so the
// pointer exists only to force the call.
const ::testing::Environment* const kOleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

std::atomic<int> gFolderCounter{0};

} // namespace

TempFolder::TempFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    // Process ID, tick count and counter together keep names apart across processes and within a
    // single tick.
    mPath = std::wstring(temp) + L"pellora-model-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(gFolderCounter++);
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(mPath, ignored);
}

std::wstring TempFolder::operator/(const std::wstring& name) const
{
    return mPath + L"\\" + name;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

void WriteUtf8File(const std::wstring& path, const std::wstring& text)
{
    WriteBytes(path, Forms::WideToUtf8(text));
}

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring ReadUtf8File(const std::wstring& path)
{
    return Forms::Utf8ToWide(ReadBytes(path));
}

void MakeLink(const std::wstring& linkPath, const std::wstring& target)
{
    ASSERT_TRUE(SUCCEEDED(CreateLinkFromPath(linkPath, target)))
        << "cannot make a link at " << std::filesystem::path(linkPath).string();
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code error;
    // With the error_code overload a missing folder gives an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
}

FILETIME LastWriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

void MakeOld(const std::wstring& path)
{
    // A fixed date far in the past, so any later write changes the time that SameTime compares.
    SYSTEMTIME old{};
    old.wYear = 2001;
    old.wMonth = 2;
    old.wDay = 3;
    FILETIME time{};
    ASSERT_TRUE(::SystemTimeToFileTime(&old, &time));
    // Opened without backup semantics, so this works on files only; just the last-write time is
    // set, and creation and access times stay.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
    ::CloseHandle(file);
}

bool SameTime(const FILETIME& a, const FILETIME& b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

void SetCreatedMinutesAgo(const std::wstring& path, int minutesAgo)
{
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER value{};
    value.LowPart = now.dwLowDateTime;
    value.HighPart = now.dwHighDateTime;
    // FILETIME counts 100 ns ticks, so a minute is 600,000,000 of them and 5 minutes subtracts
    // 3,000,000,000. A negative minutesAgo wraps in the unsigned cast and moves the time forward
    // instead.
    value.QuadPart -= static_cast<ULONGLONG>(minutesAgo) * 60ULL * 10000000ULL;
    FILETIME time{};
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    // Folders open only with the backup-semantics flag.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(::SetFileTime(file, &time, nullptr, nullptr));
    ::CloseHandle(file);
}

} // namespace ModelTest
