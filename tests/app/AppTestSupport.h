#pragma once
// Helpers shared by the application shell's tests.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace AppTest {

// A fresh folder under the temporary folder, removed with everything in it at the end.
// `nameTail` lets a test put non-ASCII characters into the folder's own name.
class TempFolder
{
public:
    explicit TempFolder(const std::wstring& nameTail = L"")
    {
        static int counter = 0;
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        mPath = std::filesystem::path(base) / (L"app-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                               std::to_wstring(++counter) + nameTail);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring Path() const { return mPath.wstring(); }
    std::wstring File(const std::wstring& name) const { return (mPath / name).wstring(); }

private:
    std::filesystem::path mPath;
};

inline std::string ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes UTF-8 bytes as they are (the form Settings.ini takes on disk).
inline void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace AppTest
