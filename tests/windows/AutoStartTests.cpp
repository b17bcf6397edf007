/*
 * Checks how the program keeps its per-user Run registry value in line with the auto-start
 * setting, at three levels. Pure functions turn a program path into the value's name and quoted
 * data, and pick a write, a delete or no change. UpdateRunEntry then runs against the real Run key
 * under a test-only value name, which the fixture removes around every test. Last, the edge window
 * must call its mUpdateRunEntry seam on show and on save, and never while Settings.ini could not
 * be read.
 */
#include "windows/AutoStart.h"

#include "app/ConfigItems.h"
#include "app/CultureManager.h"
#include "app/UserSettings.h"
#include "forms/Application.h"
#include "forms/Registry.h"
#include "toolkit/Handles.h"
#include "windows/FormEdge.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
TEST(AutoStartEntry, NameAndDataFromTheProgramPath)
{
    // The name is the file name less its folder and its extension, so a dot in a folder such as
    // "tools.v2" is not taken for one, and a bare name comes back unchanged.
    EXPECT_EQ(RunEntryName(L"C:\\Program Files\\Pellora\\Pellora.exe"), L"Pellora");
    EXPECT_EQ(RunEntryName(L"D:\\tools.v2\\My Launcher.exe"), L"My Launcher");
    EXPECT_EQ(RunEntryName(L"Pellora"), L"Pellora");
    // The data is the whole path in double quotes, so the space in "Program Files" stays inside
    // one argument.
    EXPECT_EQ(RunEntryData(L"C:\\Program Files\\Pellora\\Pellora.exe"),
              L"\"C:\\Program Files\\Pellora\\Pellora.exe\"");
}

// One row of the table: whether auto-start is wanted, the value now stored (nullopt when there is
// none) and the change expected.
struct DecisionCase
{
    bool Enable;
    std::optional<std::wstring> Stored;
    RunEntryChange Expected;
};

TEST(AutoStartEntry, DecisionTable)
{
    const std::wstring data = L"\"C:\\Apps\\Pellora.exe\"";
    // Enabling writes unless the stored text equals data exactly, case and quotes included;
    // disabling deletes any stored value, even an empty one, and changes nothing when none exists.
    const std::vector<DecisionCase> cases = {
        {true, std::nullopt, RunEntryChange::Write},
        {true, L"\"D:\\Old\\Pellora.exe\"", RunEntryChange::Write},
        {true, L"\"c:\\apps\\pellora.exe\"", RunEntryChange::Write}, // exact comparison
        {true, L"C:\\Apps\\Pellora.exe", RunEntryChange::Write},     // quotes matter
        {true, data, RunEntryChange::None},
        {false, std::nullopt, RunEntryChange::None},
        {false, data, RunEntryChange::Delete},
        {false, L"", RunEntryChange::Delete},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DecideRunEntryChange(cases[i].Enable, cases[i].Stored, data), cases[i].Expected);
    }
}

// Works on a value of its own in the real Run key, removed again at the end.
class AutoStartRegistry : public ::testing::Test
{
protected:
    const std::wstring Name = L"PelloraAutoStartTest";
    const std::wstring Data = L"\"C:\\Program Files\\Pellora\\Pellora.exe\"";

    // Removing in SetUp as well clears a value left by an earlier run that stopped halfway, which
    // would fail MissingEntryIsWritten's first check.
    void SetUp() override { RemoveValue(); }
    void TearDown() override { RemoveValue(); }

    static std::optional<Forms::RegistryKey> RunKey()
    {
        // Opened with rights to read and to set values, since the helpers both read and delete; an
        // empty optional, a key that could not be opened, is read as no value.
        return Forms::RegistryKey::OpenCurrentUser(kRunKeyPath, KEY_QUERY_VALUE | KEY_SET_VALUE);
    }
    void RemoveValue()
    {
        if (auto key = RunKey(); key && key->ValueExists(Name))
            key->DeleteValue(Name);
    }
    std::optional<std::wstring> Stored()
    {
        auto key = RunKey();
        if (!key)
            return std::nullopt;
        return key->ReadString(Name);
    }
    bool Exists()
    {
        auto key = RunKey();
        return key && key->ValueExists(Name);
    }
    // The key's last write time: any value written moves it.
    static ULONGLONG LastWrite()
    {
        auto key = RunKey();
        FILETIME time{};
        // Only the last output, the key's last write time, is asked for; a failed open or query
        // gives 0, which EqualEntryIsNotWrittenAgain rejects.
        if (!key || RegQueryInfoKeyW(key->get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, &time) != ERROR_SUCCESS)
            return 0;
        // Joins the two 32-bit halves into one count: high 1 and low 5 give 0x100000005.
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
};

TEST_F(AutoStartRegistry, MissingEntryIsWritten)
{
    ASSERT_TRUE(RunKey()) << "the Run key exists in every profile";
    ASSERT_FALSE(Exists());
    UpdateRunEntry(true, Name, Data);
    EXPECT_EQ(Stored(), Data);
}

TEST_F(AutoStartRegistry, EntryWithAnotherPathIsRewritten)
{
    ASSERT_TRUE(RunKey()->WriteString(Name, L"\"D:\\Old place\\Pellora.exe\""));
    UpdateRunEntry(true, Name, Data);
    EXPECT_EQ(Stored(), Data);
}

TEST_F(AutoStartRegistry, EqualEntryIsNotWrittenAgain)
{
    ASSERT_TRUE(RunKey()->WriteString(Name, Data));
    const ULONGLONG before = LastWrite();
    ASSERT_NE(before, 0u);
    // The pause lets a write, had one happened, carry a later last write time than before.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UpdateRunEntry(true, Name, Data);
    EXPECT_EQ(LastWrite(), before);
    EXPECT_EQ(Stored(), Data);

    // The same measure sees a real write, so the check above can fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Different data must be written and move the time; otherwise a LastWrite that never changes
    // would pass the check above.
    UpdateRunEntry(true, Name, L"\"E:\\Elsewhere\\Pellora.exe\"");
    EXPECT_NE(LastWrite(), before);
}

TEST_F(AutoStartRegistry, DisabledEntryIsRemovedAndAMissingOneStaysMissing)
{
    ASSERT_TRUE(RunKey()->WriteString(Name, Data));
    UpdateRunEntry(false, Name, Data);
    EXPECT_FALSE(Exists());
    UpdateRunEntry(false, Name, Data);
    EXPECT_FALSE(Exists());
}

TEST_F(AutoStartRegistry, DisabledRemovesAnEntryOfAnyTypeAndEnabledReplacesIt)
{
    const DWORD number = 7;
    // A REG_DWORD under the same name stands for a value of another type: enabling must replace it
    // with the string, disabling must remove it.
    ASSERT_EQ(RegSetValueExW(RunKey()->get(), Name.c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    UpdateRunEntry(true, Name, Data);
    EXPECT_EQ(Stored(), Data);
    UpdateRunEntry(false, Name, Data);
    EXPECT_FALSE(Exists());
}

TEST_F(AutoStartRegistry, ThisProgramsEntryIsNamedAfterItsFile)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::wstring programPath(path, length);
    const std::wstring name = RunEntryName(programPath);
    ASSERT_EQ(name, L"tests_windows");
    auto key = RunKey();
    ASSERT_TRUE(key);
    const bool existed = key->ValueExists(name);
    // A value already under this name would be deleted below, so the test stops instead.
    ASSERT_FALSE(existed);

    UpdateRegistryForAutoStart(true);
    EXPECT_EQ(key->ReadString(name), L"\"" + programPath + L"\"");
    UpdateRegistryForAutoStart(false);
    EXPECT_FALSE(key->ValueExists(name));
}

// The edge window brings the Run entry in line with the settings when it is shown and
// after every save; while Settings.ini could not be read, the switch holds only its
// default and the entry is left alone.
class AutoStartFromSettings : public ::testing::Test
{
protected:
    std::filesystem::path Folder;
    std::filesystem::path IniPath;
    // The enable argument of each call to the window's Run entry seam, in order.
    std::vector<bool> RunEntryCalls;

    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        Folder = std::filesystem::path(temp) / L"PelloraAutoStartSettingsTest";
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        IniPath = Folder / L"Settings.ini";
        // Auto-start is stored as off, so every call made after a successful read passes false;
        // binary mode keeps the \r\n line ends as written.
        std::ofstream(IniPath, std::ios::binary)
            << "[App]\r\nFirstRunDate=40000\r\n[MainForm]\r\nIsAutoStartEnabled=0\r\n";
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Shows the edge window on the folder, saves its settings and closes it again.
    void RunEdgeWindow()
    {
        Forms::Application& application = Forms::Application::Instance();
        application.Initialize();
        ConfigItems config;
        UserSettings settings;
        settings.SetFolder(Folder.wstring());
        settings.SetConfigItemList(&config.mItems);
        settings.Load();
        CultureManager culture;
        const AdItemList ads;
        auto edge = std::make_unique<TEdgeForm>(application, settings, config, culture, ads, nullptr,
                                                Folder.wstring());
        // Set before AfterConstruction and Show, so no call reaches the real Run key.
        edge->mUpdateRunEntry = [this](bool enable) { RunEntryCalls.push_back(enable); };
        edge->AfterConstruction();
        edge->Show();
        settings.Save();
    }
};

TEST_F(AutoStartFromSettings, AReadableFileSetsTheEntryOnShowAndOnSave)
{
    RunEdgeWindow();
    // One call for Show and one for Save, each with the stored 0.
    EXPECT_EQ(RunEntryCalls, (std::vector<bool>{false, false}));
}

TEST_F(AutoStartFromSettings, ALockedFileLeavesTheEntryAlone)
{
    // Share mode 0 makes every other open of the file fail while lock lives, so the settings load
    // in RunEdgeWindow finds it unreadable.
    Orvel::Common::UniqueFile lock(
        CreateFileW(IniPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    RunEdgeWindow();
    EXPECT_TRUE(RunEntryCalls.empty()) << "the default (on) would have reached the Run key";
}

TEST(AutoStartGate, FollowsWhetherTheSettingsFileWasRead)
{
    // The test sets the unreadable flag directly; ShouldUpdateRunEntry must say yes while it is
    // false and no while it is true.
    struct Settings : UserSettings
    {
        bool Unreadable = false;
        bool IsSettingsFileUnreadable() override { return Unreadable; }
    } settings;
    EXPECT_TRUE(ShouldUpdateRunEntry(settings));
    settings.Unreadable = true;
    EXPECT_FALSE(ShouldUpdateRunEntry(settings));
}
}
