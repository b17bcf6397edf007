// The start-up's care for the files on disk: stale temporary files of cut-short saves are
// cleared, and a user without a documents folder gets nothing written anywhere.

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

// The log goes to memory too while the test runs.
class CapturedLog
{
public:
    CapturedLog() = default;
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
    ScopedAppender mRegistration{mAppender};
};

// Every file below `root` with its bytes, by path relative to `root`; folders as "<dir>".
std::map<std::wstring, std::string> Tree(const fs::path& root)
{
    std::map<std::wstring, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::wstring name = fs::relative(entry.path(), root).wstring();
        tree[name] =
            entry.is_directory() ? std::string("<dir>") : AppTest::ReadFileBytes(entry.path().wstring());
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

TEST(StaleTempFilesTest, RemovesOnlyTheProgramsOwnTemporaryFiles)
{
    AppTest::TempFolder folder;
    const fs::path data = folder.Path();

    // The program's own files, complete, each with the temporary twin a cut-short save left.
    const std::vector<fs::path> own = {
        data / L"Settings.ini",
        data / L"Data" / L"groups.txt",
        data / L"Data" / L"20110517140307123" / L"settings.txt",
        data / L"Data" / L"20110517140307123" / L"config.txt",
        data / L"Data" / L"工具 Zoë" / L"config.txt",
    };
    for (const fs::path& file : own) {
        Put(file, "[Group]\r\nCount=1\r\n");
        Put(Forms::IniFile::TempPathFor(file.wstring()), "[Group]\r\nCou");
    }
    // A save cut short before its file ever existed leaves the temporary file alone.
    Put(data / L"Data" / L"New group" / L"settings.txt.tmp", "[Setting]\r\nX=");
    // Names are compared as the file system compares them.
    Put(data / L"Data" / L"Upper" / L"CONFIG.TXT.TMP", "half");

    // What is not the program's own temporary file stays, byte for byte.
    const std::vector<fs::path> foreign = {
        data / L"notes.tmp",
        data / L"groups.txt.tmp", // groups.txt lives in Data
        data / L"config.txt.tmp", // group files live below Data
        data / L"Settings.ini.tmp.bak",
        data / L"Log" / L"Settings.ini.tmp",
        data / L"Log" / L"110517-140307.log",
        data / L"Data" / L"Settings.ini.tmp", // Settings.ini lives in the data folder
        data / L"Data" / L"config.txt.tmp",   // beside groups.txt, not in a group
        data / L"Data" / L"Back.bmp.tmp",
        data / L"Data" / L"20110517140307123" / L"Notes.lnk.tmp",
        data / L"Data" / L"20110517140307123" / L"zzz1A2B.tmp",
        data / L"Data" / L"20110517140307123" / L"config.txt.tm",
        data / L"Data" / L"20110517140307123" / L"deeper" / L"config.txt.tmp", // two levels down
    };
    for (const fs::path& file : foreign)
        Put(file, "keep me");
    // A folder with a temporary file's name is not a file the program left.
    fs::create_directories(data / L"Data" / L"Other" / L"config.txt.tmp");

    std::map<std::wstring, std::string> expected = Tree(data);
    for (const fs::path& file : own)
        expected.erase(fs::relative(Forms::IniFile::TempPathFor(file.wstring()), data).wstring());
    expected.erase(fs::relative(data / L"Data" / L"New group" / L"settings.txt.tmp", data).wstring());
    expected.erase(fs::relative(data / L"Data" / L"Upper" / L"CONFIG.TXT.TMP", data).wstring());

    CapturedLog log;
    EXPECT_EQ(Startup::RemoveStaleTempFiles(folder.Path()), 7);

    EXPECT_EQ(Tree(data), expected);
    EXPECT_EQ(log.Count(L"INF, RemoveStaleTempFiles() # Removed the stale temporary file "), 7u)
        << log.Text();
    EXPECT_EQ(log.Count(L"ERR"), 0u) << log.Text();
    EXPECT_EQ(log.Count(L"Removed the stale temporary file " +
                        (data / L"Data" / L"工具 Zoë" / L"config.txt.tmp").wstring()),
              1u)
        << log.Text();

    // A second start finds nothing more to do.
    EXPECT_EQ(Startup::RemoveStaleTempFiles(folder.Path()), 0);
    EXPECT_EQ(Tree(data), expected);
}

TEST(StaleTempFilesTest, AFileHeldOpenIsLeftAndLogged)
{
    AppTest::TempFolder folder;
    const std::wstring temp = folder.File(L"Settings.ini.tmp");
    AppTest::WriteFileBytes(temp, "[MainForm]\r\n");
    HANDLE held =
        CreateFileW(temp.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    CapturedLog log;
    EXPECT_EQ(Startup::RemoveStaleTempFiles(folder.Path()), 0);
    CloseHandle(held);

    EXPECT_TRUE(fs::exists(fs::path(temp)));
    EXPECT_EQ(log.Count(L"ERR, RemoveStaleTempFiles() # Cannot remove the stale temporary file " + temp), 1u)
        << log.Text();
}

TEST(StaleTempFilesTest, NoDataFolderTouchesNothing)
{
    // A relative or empty data folder would name files in the current folder: the
    // current folder holds twins of the program's files, and they all stay.
    AppTest::TempFolder folder;
    const fs::path current = folder.Path();
    Put(current / L"Settings.ini.tmp", "a");
    Put(current / L"Data" / L"groups.txt.tmp", "b");
    Put(current / L"Pellora" / L"Settings.ini.tmp", "c");
    const auto before = Tree(current);

    CurrentFolder inside(folder.Path());
    CapturedLog log;
    EXPECT_EQ(Startup::RemoveStaleTempFiles(L""), 0);
    EXPECT_EQ(Startup::RemoveStaleTempFiles(L"Pellora"), 0);
    EXPECT_EQ(Startup::RemoveStaleTempFiles(L".\\Pellora"), 0);
    EXPECT_EQ(Startup::RemoveStaleTempFiles(folder.File(L"missing")), 0);
    EXPECT_EQ(Tree(current), before);
}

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
