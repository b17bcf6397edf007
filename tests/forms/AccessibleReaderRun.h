#pragma once
// Runs the screen-reader stand-in (accessible_reader.exe, built beside the test programs) on a
// window of this test program and returns what it printed. The window's thread answers the
// reader's questions, so messages are dispatched while it runs. Shared by the forms and the
// panel window tests.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

namespace TestSupport {

// `extraArguments` follow the window handle (for example L" --do 0 2").
inline std::string RunAccessibleReader(HWND window, const std::wstring& extraArguments = L"")
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring reader(self);
    reader = reader.substr(0, reader.find_last_of(L"\\/") + 1) + L"accessible_reader.exe";

    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(::CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16));
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    std::wstring command =
        L"\"" + reader + L"\" " + std::to_wstring(reinterpret_cast<INT_PTR>(window)) + extraArguments;
    const BOOL started = ::CreateProcessW(reader.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    std::string output;
    if (!started) {
        ADD_FAILURE() << "the reader did not start: " << ::GetLastError();
        ::CloseHandle(readEnd);
        return output;
    }
    const DWORD deadline = ::GetTickCount() + 20000;
    while (::GetTickCount() < deadline &&
           ::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.hProcess, 0)) << "the reader did not end";
    ::TerminateProcess(process.hProcess, 1);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        output.append(buffer, got);
    ::CloseHandle(readEnd);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The reader's standard output is in text mode: lines end in CR LF.
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    return output;
}

} // namespace TestSupport
