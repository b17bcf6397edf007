// The start-up's care for the files on disk: a user without a documents folder gets
// nothing written anywhere.

#include "app/Startup.h"
#include "app/UserSettings.h"
#include "forms/IniFile.h"
#include "toolkit/Log.h"

#include "AppTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Orvel::Common::Logging;
namespace fs = std::filesystem;

namespace {

class LinesAppender : public IAppender
{
public:
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }

private:
    std::wostringstream mStream;
};

// The log goes to memory for the test, and back as it was afterwards.
class CapturedLog
{
public:
    CapturedLog() : mSaved(GetLogContext().mAppenders) { GetLogContext().mAppenders.assign(1, &mAppender); }
    ~CapturedLog() { GetLogContext().mAppenders = mSaved; }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::wstring Text() const { return mAppender.Text(); }
    std::size_t Count(const std::wstring& what) const
    {
        const std::wstring text = Text();
        std::size_t count = 0;
        for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

private:
    LinesAppender mAppender;
    AppenderCollection mSaved;
};

// Every file below `root` with its bytes, by path relative to `root`; folders as "<dir>".
std::map<std::wstring, std::string> Tree(const fs::path& root)
{
    std::map<std::wstring, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        const std::wstring name = fs::relative(entry.path(), root).wstring();
        tree[name] = entry.is_directory() ? std::string("<dir>") : AppTest::ReadFileBytes(entry.path().wstring());
    }
    return tree;
}

void Put(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    AppTest::WriteFileBytes(file.wstring(), bytes);
}

// The current folder is the test's for a while.
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::wstring& folder)
    {
        wchar_t saved[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, saved);
        mSaved = saved;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryW(mSaved.c_str()); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::wstring mSaved;
};

} // namespace

TEST(NoDocumentsFolderTest, SettingsAreNeitherReadNorWrittenInTheCurrentFolder)
{
    // Started from a folder that holds files named like the program's own: without a data
    // folder the settings keep their defaults and neither file is read, created or replaced.
    AppTest::TempFolder folder;
    const fs::path current = folder.Path();
    Put(current / L"Settings.ini", "[EdgeForm]\r\nVisbleHeight=33\r\n");
    Put(current / L".tmp", "the user's own");
    const auto before = Tree(current);

    CurrentFolder inside(folder.Path());
    CapturedLog log;
    {
        UserSettings settings([] { return RECT{0, 0, 1280, 800}; });
        // What the edge window hands over when there is no documents folder.
        settings.SetFolder(L"");
        settings.Load();
        EXPECT_EQ(settings.GetFloatingButtonVisibleHeight(), 5);
        settings.SetFloatingButtonVisibleHeight(12);
        settings.Save();
        EXPECT_EQ(settings.GetFloatingButtonVisibleHeight(), 12);
    }
    EXPECT_EQ(Tree(current), before);
}
