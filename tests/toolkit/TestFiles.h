#pragma once

#include <windows.h>

#include <string>

namespace ToolkitTests {

// A fresh folder under the temporary folder, removed with its files at the end.
class TempFolder
{
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, base);
        static int counter = 0;
        mPath = std::wstring(base) + L"toolkit-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        CreateDirectoryW(mPath.c_str(), nullptr);
    }

    ~TempFolder()
    {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((mPath + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((mPath + L"\\" + data.cFileName).c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(mPath.c_str());
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring File(const std::wstring& name) const { return mPath + L"\\" + name; }
    const std::wstring& Path() const { return mPath; }

private:
    std::wstring mPath;
};

// The whole file as bytes; read with sharing so an open log file can be read too.
inline std::string ReadBytes(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

} // namespace ToolkitTests
