/*
 * Tests for UserSettings loading and saving Settings.ini in a temporary folder, and for the
 * helpers it uses: day serials, packing x and y into one decimal number, and the default panel
 * size. Settings are built with a work-area source (and optionally a DPI source), pointed at a
 * folder with SetFolder, optionally given the ConfigItems list, then Load, setters and Save are
 * called. Save before Load writes nothing and announces nothing. After Load, each Save fires the
 * visible-height and auto-start events in that order. Further cases cover unreadable and
 * out-of-range values, locked and oversized files, the user-set size flag and the hot key.
 */
#include "app/ConfigItems.h"
#include "app/DaySerial.h"
#include "app/UserSettings.h"
#include "forms/IniFile.h"
#include "toolkit/Log.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Gives default position (30, 20) (left + 20, top) and default size (1240, 740) (width 1280 - 40,
// height 770 - 30).
constexpr RECT TestWorkArea{10, 20, 1290, 790};

// A plain function, so its address can be passed as the work-area source.
RECT FixedWorkArea()
{
    return TestWorkArea;
}

class UserSettingsTest : public ::testing::Test
{
protected:
    std::wstring IniPath() const { return mFolder.File(L"Settings.ini"); }

    void WriteIni(const std::string& utf8Text) { AppTest::WriteFileBytes(IniPath(), utf8Text); }

    // A settings object on the test folder with a fixed work area, not yet loaded.
    std::unique_ptr<UserSettings> MakeSettings(ConfigItems* items = nullptr)
    {
        // Built on the fixed work area, so defaults do not depend on the machine's screens.
        auto settings = std::make_unique<UserSettings>(&FixedWorkArea);
        settings->SetFolder(mFolder.Path());
        if (items != nullptr)
            settings->SetConfigItemList(&items->mItems);
        return settings;
    }

    // Each test gets its own folder, so Settings.ini starts out absent.
    AppTest::TempFolder mFolder;
};

struct SaveListener
{
    // Both handlers push to three parallel vectors, so calls across the two events keep one shared
    // order.
    void OnVisibleHeight(IUserSettings* sender, void* arg)
    {
        calls.push_back("VisibleHeight");
        senders.push_back(sender);
        args.push_back(arg);
    }
    void OnAutoStart(IUserSettings* sender, void* arg)
    {
        calls.push_back("AutoStart");
        senders.push_back(sender);
        args.push_back(arg);
    }
    void SubscribeTo(IUserSettings& settings)
    {
        using Delegate = Orvel::Lang::delegate2<SaveListener, SaveListener, IUserSettings*, void*>;
        // The delegates hold the raw listener pointer, so the listener must still exist whenever
        // the events fire.
        settings.FloatingButtonVisibleHeightChanged.Subscribe(Delegate(this, &SaveListener::OnVisibleHeight));
        settings.AutoStartEnabledChanged.Subscribe(Delegate(this, &SaveListener::OnAutoStart));
    }

    std::vector<std::string> calls;
    std::vector<IUserSettings*> senders;
    std::vector<void*> args;
};

} // namespace

// Serial 0 is 1899-12-30; every day after it adds one and every day before it subtracts one.
TEST(DaySerialTest, CountsDaysFromTheLastDaysOf1899)
{
    struct Case
    {
        int year;
        unsigned month;
        unsigned day;
        int serial;
    };
    const Case cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1899, 12, 29, -1},
        {1900, 3, 1, 61}, // 1900 is not a leap year
        {2011, 1, 1, 40544}, {2000, 2, 29, 36585}, {2000, 3, 1, 36586}, {2026, 12, 15, 46371},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaySerial(c.year, c.month, c.day), c.serial) << c.year << "-" << c.month << "-" << c.day;
}

TEST(PackedPointTest, KeepsTheFileFormat)
{
    // x * 100000 + y: 70 * 100000 + 5 = 7000005.
    EXPECT_EQ(PackPoint(70, 5), 7000005);
    EXPECT_EQ(PackPoint(300, 500), 30000500);
    // A negative y borrows from x: 7000000 - 772 = 6999228.
    EXPECT_EQ(PackPoint(70, -772), 6999228);
    EXPECT_EQ(PackPoint(-5, 10), -499990);
    // Beyond what an int holds: the value is written as a 64-bit decimal.
    EXPECT_EQ(PackPoint(30000, 5), 3000000005LL);
}

// Unpacking rounds to the nearest multiple of 100000, so every y from -49999 to 49999 comes back;
// 6999228 gives (70, -772), not truncation's (69, 99228).
TEST(PackedPointTest, UnpacksEveryYBelowHalfTheFactorInSize)
{
    const std::pair<int, int> points[] = {
        {70, -772},        {70, 5},    {0, 0},         {0, -1},        {0, 49999},
        {0, -49999},       {-5, 10},   {-5, -10},      {-1, 0},        {-1, 49999},
        {-1, -49999},      {3, 49999}, {3, -49999},    {-3, 49999},    {-3, -49999},
        {1240, 740},       {-1920, 0}, {-1920, -1080}, {21474, 36000}, {INT_MAX, 49999},
        {INT_MIN, -49999},
    };
    for (const auto& point : points) {
        const auto unpacked = UnpackPoint(PackPoint(point.first, point.second));
        ASSERT_TRUE(unpacked.has_value()) << point.first << "," << point.second;
        EXPECT_EQ(*unpacked, point) << "packed " << PackPoint(point.first, point.second);
    }
}

TEST(PackedPointTest, OldValuesWithSmallPositiveYReadAsBefore)
{
    // Truncating division and remainder, as earlier versions read them.
    for (long long value : {0LL, 5LL, 49999LL, 7000005LL, 30000500LL, 12349999LL, 2147449999LL}) {
        const auto unpacked = UnpackPoint(value);
        ASSERT_TRUE(unpacked.has_value());
        EXPECT_EQ(unpacked->first, value / 100000) << value;
        EXPECT_EQ(unpacked->second, value % 100000) << value;
    }
}

TEST(PackedPointTest, RejectsAnXOutsideTheIntRange)
{
    // Adding 100000 makes x one past INT_MAX, so no pair is given.
    EXPECT_FALSE(UnpackPoint(PackPoint(INT_MAX, 0) + 100000).has_value());
    EXPECT_FALSE(UnpackPoint(PackPoint(INT_MIN, 0) - 100000).has_value());
    // LLONG_MAX / 100000 is far beyond any int, so it is rejected.
    EXPECT_FALSE(UnpackPoint(LLONG_MAX).has_value());
}

TEST_F(UserSettingsTest, FirstStartUsesTheDefaultsAndWritesOnlyTheFirstRunDate)
{
    auto settings = MakeSettings();
    // Taking the date before and after Load allows for midnight passing in between.
    const int before = TodayDaySerial();
    settings->Load();
    const int after = TodayDaySerial();

    EXPECT_EQ(settings->GetMainFormWindowPos(), std::make_pair(30, 20));
    EXPECT_EQ(settings->GetMainFormWindowSize(), std::make_pair(1240, 740));
    EXPECT_EQ(settings->GetStartButtonPos(), std::make_pair(300, 200));
    EXPECT_FALSE(settings->IsDrawingReflectionEnabled());
    EXPECT_EQ(settings->GetFloatingButtonVisibleHeight(), 5);
    EXPECT_TRUE(settings->IsAutoStartEnabled());
    EXPECT_GE(settings->GetFirstRunDate(), before);
    EXPECT_LE(settings->GetFirstRunDate(), after);

    // On disk already, while the settings object is still alive.
    Forms::IniFile onDisk(IniPath());
    EXPECT_THAT(onDisk.ReadSections(), ElementsAre(L"App"));
    EXPECT_THAT(onDisk.ReadSection(L"App"), ElementsAre(L"FirstRunDate"));
    EXPECT_EQ(onDisk.ReadInteger(L"App", L"FirstRunDate", -1), settings->GetFirstRunDate());
}

TEST_F(UserSettingsTest, TodaysSerialMatchesTheLocalCalendarDate)
{
    SYSTEMTIME now{};
    // Taking the local time on both sides of TodayDaySerial lets the check pass even if the day
    // changes between the calls.
    GetLocalTime(&now);
    const int serial = TodayDaySerial();
    SYSTEMTIME later{};
    GetLocalTime(&later);
    const int first = DaySerial(now.wYear, now.wMonth, now.wDay);
    const int second = DaySerial(later.wYear, later.wMonth, later.wDay);
    EXPECT_TRUE(serial == first || serial == second) << serial;
}

TEST_F(UserSettingsTest, DefaultsFollowTheWorkAreaAtLoadTime)
{
    RECT area{-1920, 40, 0, 1080};
    // The source is captured by reference and changed after construction, which shows the work
    // area is read at Load, not earlier.
    UserSettings settings([&area] { return area; });
    settings.SetFolder(mFolder.Path());
    area = RECT{-1280, 0, 0, 1024};
    settings.Load();
    // Work area {-1280, 0, 0, 1024}: position (-1280 + 20, 0), size (1280 - 40, 1024 - 30) =
    // (1240, 994).
    EXPECT_EQ(settings.GetMainFormWindowPos(), std::make_pair(-1260, 0));
    EXPECT_EQ(settings.GetMainFormWindowSize(), std::make_pair(1240, 994));
}

TEST_F(UserSettingsTest, WithoutASourceTheDefaultsFollowThePrimaryWorkArea)
{
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    // The default constructor uses the primary work area, which is what SPI_GETWORKAREA returns.
    UserSettings settings;
    settings.SetFolder(mFolder.Path());
    settings.Load();
    const std::pair<int, int> pos(area.left + 20, area.top);
    const std::pair<int, int> size(area.right - area.left - 40, area.bottom - area.top - 30);
    EXPECT_EQ(settings.GetMainFormWindowPos(), pos);
    EXPECT_EQ(settings.GetMainFormWindowSize(), size);
}

TEST_F(UserSettingsTest, AStoredFirstRunDateIsKeptAndNeverRewritten)
{
    // 40544 is 2011-01-01, per the DaySerial cases.
    WriteIni("[App]\r\nFirstRunDate=40544\r\n");
    auto settings = MakeSettings();
    settings->Load();
    EXPECT_EQ(settings->GetFirstRunDate(), 40544);
    settings->Save();
    Forms::IniFile onDisk(IniPath());
    // The stored serial survives Save unchanged and is not replaced by today.
    EXPECT_EQ(onDisk.ReadString(L"App", L"FirstRunDate", L""), L"40544");
}

TEST_F(UserSettingsTest, ReadsStoredValuesAndFallsBackOnUnreadableOnes)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* text;
        std::pair<int, int> windowPos;
        std::pair<int, int> startButtonPos;
        int visibleHeight;
        bool autoStart;
        bool reflection;
    };
    const std::pair<int, int> defaultPos{30, 20};
    const std::pair<int, int> defaultStart{300, 200};
    // Each case writes one value under an App/FirstRunDate line, then checks all five settings, so
    // one key never disturbs the others.
    const Case cases[] = {
        {"MainForm", "WindowPos", "7000005", {70, 5}, defaultStart, 5, true, false},
        {"StartButtonForm", "StartButtonPos", "30000500", defaultPos, {300, 500}, 5, true, false},
        // A panel saved while slid up above the screen.
        {"MainForm", "WindowPos", "6999228", {70, -772}, defaultStart, 5, true, false},
        {"MainForm", "WindowPos", "-499990", {-5, 10}, defaultStart, 5, true, false},
        {"MainForm", "WindowPos", "-1", {0, -1}, defaultStart, 5, true, false},
        {"MainForm", "WindowPos", "abc", defaultPos, defaultStart, 5, true, false},
        {"MainForm", "WindowPos", "12abc", defaultPos, defaultStart, 5, true, false},
        {"MainForm", "WindowPos", "99999999999999999999", defaultPos, defaultStart, 5, true, false},
        {"MainForm", "WindowPos", "", defaultPos, defaultStart, 5, true, false},
        {"EdgeForm", "VisbleHeight", "abc", defaultPos, defaultStart, 5, true, false},
        {"EdgeForm", "VisbleHeight", "120", defaultPos, defaultStart, 120, true, false},
        // Numbers beyond what the edge button can show are clamped into 1..500.
        {"EdgeForm", "VisbleHeight", "-7", defaultPos, defaultStart, 1, true, false},
        {"EdgeForm", "VisbleHeight", "0", defaultPos, defaultStart, 1, true, false},
        {"EdgeForm", "VisbleHeight", "500", defaultPos, defaultStart, 500, true, false},
        {"EdgeForm", "VisbleHeight", "501", defaultPos, defaultStart, 500, true, false},
        {"EdgeForm", "VisbleHeight", "2147483648", defaultPos, defaultStart, 500, true, false},
        {"EdgeForm", "VisbleHeight", "12abc", defaultPos, defaultStart, 5, true, false},
        // The correctly spelled key is not the one the program reads.
        {"EdgeForm", "VisibleHeight", "120", defaultPos, defaultStart, 5, true, false},
        {"MainForm", "IsAutoStartEnabled", "0", defaultPos, defaultStart, 5, false, false},
        {"MainForm", "IsAutoStartEnabled", "7", defaultPos, defaultStart, 5, true, false},
        {"MainForm", "IsAutoStartEnabled", "no", defaultPos, defaultStart, 5, true, false},
        {"MainForm", "IsDrawingReflectionEnabled", "7", defaultPos, defaultStart, 5, true, true},
        {"MainForm", "IsDrawingReflectionEnabled", "-1", defaultPos, defaultStart, 5, true, true},
        {"mainform", "isdrawingreflectionenabled", "1", defaultPos, defaultStart, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.text);
        WriteIni(std::string("[App]\r\nFirstRunDate=40544\r\n[") + c.section + "]\r\n" + c.key + "=" +
                 c.text + "\r\n");
        auto settings = MakeSettings();
        settings->Load();
        EXPECT_EQ(settings->GetMainFormWindowPos(), c.windowPos);
        EXPECT_EQ(settings->GetStartButtonPos(), c.startButtonPos);
        EXPECT_EQ(settings->GetFloatingButtonVisibleHeight(), c.visibleHeight);
        EXPECT_EQ(settings->IsAutoStartEnabled(), c.autoStart);
        EXPECT_EQ(settings->IsDrawingReflectionEnabled(), c.reflection);
    }
}

TEST_F(UserSettingsTest, PointsSurviveASaveAndALoadNegativeOnesIncluded)
{
    // The extremes are the most a window coordinate can hold.
    const std::pair<int, int> points[] = {
        {70, -772}, {0, -772},   {-5, 10},    {-5, -10},       {-1920, -1080},
        {3, 32767}, {3, -32768}, {1240, 740}, {-32768, 32767}, {32767, -32768},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(std::to_string(point.first) + "," + std::to_string(point.second));
        // The size uses the point's swapped absolute values capped at 32767, so it stays
        // non-negative and differs from the point; (-32768, 32767) gives (32767, 32767).
        const std::pair<int, int> size(std::min(std::abs(point.second), 32767),
                                       std::min(std::abs(point.first), 32767));
        {
            auto settings = MakeSettings();
            settings->Load();
            settings->SetMainFormWindowPos(point.first, point.second);
            settings->SetMainFormWindowSize(size.first, size.second);
            settings->SetStartButtonPos(point.first, point.second);
            settings->Save();
        }
        // The file format stays one decimal integer x * 100000 + y.
        Forms::IniFile onDisk(IniPath());
        // Worked out in 64 bits, as the file holds: (70, -772) becomes "6999228".
        EXPECT_EQ(onDisk.ReadString(L"MainForm", L"WindowPos", L""),
                  std::to_wstring(static_cast<long long>(point.first) * 100000 + point.second));

        auto reloaded = MakeSettings();
        reloaded->Load();
        EXPECT_EQ(reloaded->GetMainFormWindowPos(), point);
        EXPECT_EQ(reloaded->GetMainFormWindowSize(), size);
        EXPECT_EQ(reloaded->GetStartButtonPos(), point);
    }
}

TEST_F(UserSettingsTest, SaveWritesEveryOwnKeyAndTheyLoadBack)
{
    {
        auto settings = MakeSettings();
        settings->Load();
        settings->SetDrawingReflectionEnabled(true);
        settings->SetFloatingButtonVisibleHeight(42);
        settings->SetAutoStartEnabled(false);
        settings->Save();

        // Saved to disk by Save itself, not only when the object ends.
        Forms::IniFile onDisk(IniPath());
        EXPECT_EQ(onDisk.ReadString(L"EdgeForm", L"VisbleHeight", L""), L"42");
        EXPECT_EQ(onDisk.ReadString(L"MainForm", L"IsDrawingReflectionEnabled", L""), L"1");
        EXPECT_EQ(onDisk.ReadString(L"MainForm", L"IsAutoStartEnabled", L""), L"0");
        // Defaults packed: (30, 20) gives 3000020, (1240, 740) gives 124000740, (300, 200) gives
        // 30000200; true and false are written as 1 and 0.
        EXPECT_EQ(onDisk.ReadString(L"MainForm", L"WindowPos", L""), L"3000020");
        EXPECT_EQ(onDisk.ReadString(L"MainForm", L"WindowSize", L""), L"124000740");
        EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"StartButtonPos", L""), L"30000200");
    }
    auto reloaded = MakeSettings();
    reloaded->Load();
    EXPECT_TRUE(reloaded->IsDrawingReflectionEnabled());
    EXPECT_EQ(reloaded->GetFloatingButtonVisibleHeight(), 42);
    EXPECT_FALSE(reloaded->IsAutoStartEnabled());
}

TEST_F(UserSettingsTest, SaveBeforeLoadWritesNothingAndFiresNothing)
{
    auto settings = MakeSettings();
    SaveListener listener;
    listener.SubscribeTo(*settings);
    settings->SetFloatingButtonVisibleHeight(9);
    // Without Load, Save neither fires events nor creates the file, so values not yet read cannot
    // overwrite what is on disk.
    settings->Save();
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(IniPath())));
}

TEST_F(UserSettingsTest, EverySaveFiresBothEventsInOrder)
{
    auto settings = MakeSettings();
    SaveListener listener;
    listener.SubscribeTo(*settings);
    settings->Load();
    // Load alone fires neither event.
    EXPECT_TRUE(listener.calls.empty());

    settings->Save();
    // A Save with no change still fires both events each time, with the settings object as sender
    // and a null argument.
    settings->Save();
    EXPECT_THAT(listener.calls, ElementsAre("VisibleHeight", "AutoStart", "VisibleHeight", "AutoStart"));
    for (IUserSettings* sender : listener.senders)
        EXPECT_EQ(sender, settings.get());
    for (void* arg : listener.args)
        EXPECT_EQ(arg, nullptr);
}

TEST_F(UserSettingsTest, ConfigurationItemsAreWrittenBesideTheOwnKeys)
{
    // Declared outside the scope, so the items outlive the settings that point into them.
    ConfigItems items;
    {
        auto settings = MakeSettings(&items);
        settings->Load();
        settings->Save();
    }
    Forms::IniFile onDisk(IniPath());
    EXPECT_THAT(onDisk.ReadSection(L"StartButtonForm"),
                ElementsAre(L"StartButtonPos", L"Color", L"PosX", L"PosY", L"Side", L"VisibleHeight"));
    EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"Color", L""), L"65535");
    EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"PosX", L""), L"100");
    EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"PosY", L""), L"0");
    EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"Side", L""), L"1");
    EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"VisibleHeight", L""), L"5");
    EXPECT_EQ(onDisk.ReadString(L"MainForm", L"LastBackgroundImageIndex", L""), L"0");
    // The item of the same meaning lives in another section under another key.
    EXPECT_EQ(onDisk.ReadString(L"EdgeForm", L"VisbleHeight", L""), L"5");
}

TEST_F(UserSettingsTest, ConfigurationItemsLoadAndKeepTheirValueOnBadText)
{
    WriteIni("[App]\r\nFirstRunDate=40544\r\n"
             "[MainForm]\r\nLastBackgroundImageIndex=7\r\n"
             "[StartButtonForm]\r\nColor=red\r\nPosX=12abc\r\nSide=\r\n");
    ConfigItems items;
    // Preset to 3 so an empty Side value can be seen to leave the item as it was.
    items.mFloatingButtonSide.mValue = 3;
    auto settings = MakeSettings(&items);
    settings->Load();
    EXPECT_EQ(items.mLastBackgroundImageIndex.mValue, 7);
    // The items keep their value on bad text: "red" leaves 65535, the absent PosY leaves 0, and
    // "12abc" reads its leading digits as 12, unlike the own keys, which fall back.
    EXPECT_EQ(items.mFloatingButtonColor.mValue, 65535);
    EXPECT_EQ(items.mFloatingButtonPositionX.mValue, 12);
    EXPECT_EQ(items.mFloatingButtonPositionY.mValue, 0);
    EXPECT_EQ(items.mFloatingButtonSide.mValue, 3);

    items.mLastBackgroundImageIndex.mValue = 20;
    settings->Save();
    Forms::IniFile onDisk(IniPath());
    // Save writes the items' current values, both the changed one and the one read from the
    // leading digits.
    EXPECT_EQ(onDisk.ReadString(L"MainForm", L"LastBackgroundImageIndex", L""), L"20");
    EXPECT_EQ(onDisk.ReadString(L"StartButtonForm", L"PosX", L""), L"12");
}

TEST_F(UserSettingsTest, NonAsciiFolderAndForeignContentSurvive)
{
    // The folder name has characters outside ASCII, to check paths are not narrowed.
    AppTest::TempFolder folder(L"-数据-Ünï");
    const std::wstring path = folder.File(L"Settings.ini");
    AppTest::WriteFileBytes(path, "[App]\r\nFirstRunDate=40544\r\n[用户]\r\n名字=张三 Zoë\r\n");
    {
        UserSettings settings(&FixedWorkArea);
        settings.SetFolder(folder.Path());
        settings.Load();
        EXPECT_EQ(settings.GetFirstRunDate(), 40544);
        settings.SetMainFormWindowPos(70, -772);
        settings.Save();
    }
    Forms::IniFile onDisk(path);
    // A section the program does not own, with text outside ASCII, survives Save unchanged.
    EXPECT_EQ(onDisk.ReadString(L"用户", L"名字", L""), L"张三 Zoë");
    EXPECT_EQ(onDisk.ReadString(L"MainForm", L"WindowPos", L""), L"6999228");

    UserSettings reloaded(&FixedWorkArea);
    // A trailing backslash on the folder still finds the same file.
    reloaded.SetFolder(folder.Path() + L"\\");
    reloaded.Load();
    EXPECT_EQ(reloaded.GetMainFormWindowPos(), std::make_pair(70, -772));
}

TEST_F(UserSettingsTest, AMissingFolderGivesDefaultsAndSaveKeepsTheValues)
{
    UserSettings settings(&FixedWorkArea);
    // The folder is never created: Load gives defaults, Save keeps the new value in memory and
    // still fires both events.
    settings.SetFolder(mFolder.File(L"not-there"));
    SaveListener listener;
    listener.SubscribeTo(settings);
    settings.Load();
    EXPECT_EQ(settings.GetFloatingButtonVisibleHeight(), 5);
    settings.SetFloatingButtonVisibleHeight(77);
    settings.Save();
    EXPECT_EQ(settings.GetFloatingButtonVisibleHeight(), 77);
    EXPECT_THAT(listener.calls, ElementsAre("VisibleHeight", "AutoStart"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mFolder.File(L"not-there"))));
}

namespace {

// Collects the log lines written while it exists.
class CapturedLog : public Orvel::Common::Logging::IAppender
{
public:
    // Registers itself as an appender for its own lifetime, so only the lines written while it
    // exists are captured.
    CapturedLog() = default;
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }

private:
    std::wostringstream mStream;
    // Declared after the stream it hands out.
    Orvel::Common::Logging::ScopedAppender mRegistration{*this};
};

} // namespace

TEST_F(UserSettingsTest, UnreadableValuesAreLoggedAndReadAsTheDefault)
{
    // Both bad values are logged at ERR with section, key, file name and the text found, and read
    // as the default.
    WriteIni(
        "[App]\r\nFirstRunDate=40544\r\n[EdgeForm]\r\nVisbleHeight=abc\r\n[MainForm]\r\nWindowSize=big\r\n");
    CapturedLog log;
    auto settings = MakeSettings();
    settings->Load();
    EXPECT_EQ(settings->GetFloatingButtonVisibleHeight(), 5);
    EXPECT_EQ(settings->GetMainFormWindowSize(), std::make_pair(1240, 740));
    const std::wstring text = log.Text();
    EXPECT_NE(text.find(L"EdgeForm/VisbleHeight in Settings.ini: abc"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"MainForm/WindowSize in Settings.ini: big"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"ERR"), std::wstring::npos) << text;
}

namespace {

// A settings file that exists but cannot be read: held open without sharing by another
// program, or far larger than any settings file.
struct UnreadableCase
{
    const char* name;
    bool locked;
};

// Starts with IsAutoStartEnabled=0 so a file that had been read would show false, then grows past
// kMaxIniFileBytes.
std::string LargeSettingsText()
{
    std::string text = "[App]\r\nFirstRunDate=40544\r\n[MainForm]\r\nIsAutoStartEnabled=0\r\n";
    while (text.size() <= Forms::kMaxIniFileBytes)
        text += "junk junk junk junk junk junk junk junk junk junk junk junk junk junk\r\n";
    return text;
}

} // namespace

TEST_F(UserSettingsTest, AnUnreadableFileGivesTheDefaultsAndKeepsItsBytes)
{
    // Two ways a file exists but is not read: opened elsewhere with no sharing, and larger than
    // the limit.
    const UnreadableCase cases[] = {{"locked", true}, {"over-size", false}};
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before =
            c.locked ? std::string("[App]\r\nFirstRunDate=40544\r\n[MainForm]\r\nIsAutoStartEnabled=0\r\n"
                                   "WindowPos=7000005\r\n")
                     : LargeSettingsText();
        WriteIni(before);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (c.locked) {
            // Share mode 0 makes every other open of the file fail while the handle is held.
            lock = CreateFileW(IniPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        }
        CapturedLog log;
        SaveListener listener;
        ConfigItems items;
        {
            auto settings = MakeSettings(&items);
            listener.SubscribeTo(*settings);
            settings->Load();
            EXPECT_TRUE(settings->IsSettingsFileUnreadable());
            EXPECT_TRUE(settings->IsAutoStartEnabled()) << "the default, not the file's 0";
            EXPECT_EQ(settings->GetMainFormWindowPos(), std::make_pair(30, 20));
            // Today's date, not the file's 40544, because nothing was read.
            EXPECT_EQ(settings->GetFirstRunDate(), TodayDaySerial());
            if (lock != INVALID_HANDLE_VALUE)
                CloseHandle(lock); // readable again before the program closes
            settings->SetFloatingButtonVisibleHeight(40);
            settings->Save();
            EXPECT_THAT(listener.calls, ElementsAre("VisibleHeight", "AutoStart"))
                << "a save is still announced";
        }
        // A file that could not be read keeps its bytes, so a one-time lock or an oversized file
        // does not lose the user's settings.
        EXPECT_EQ(AppTest::ReadFileBytes(IniPath()), before);
        // The log says the file could not be read and names its path.
        EXPECT_NE(log.Text().find(L"could not be read"), std::wstring::npos) << log.Text();
        EXPECT_NE(log.Text().find(IniPath()), std::wstring::npos) << log.Text();
    }
}

TEST_F(UserSettingsTest, AnEmptyFileReadsAsDefaults)
{
    WriteIni("");
    auto settings = MakeSettings();
    settings->Load();
    // An empty file is read fine: defaults apply and FirstRunDate is written into it.
    EXPECT_FALSE(settings->IsSettingsFileUnreadable());
    EXPECT_TRUE(settings->IsAutoStartEnabled());
    EXPECT_EQ(settings->GetFloatingButtonVisibleHeight(), 5);
    EXPECT_EQ(Forms::IniFile(IniPath()).ReadInteger(L"App", L"FirstRunDate", -1),
              settings->GetFirstRunDate());
}

// Numbers beyond what a window place can hold are clamped with a log line naming the file
// and the value; the file keeps its text until the value changes.
TEST_F(UserSettingsTest, NumbersOutsideTheGeometryAreClampedAndTheFileKeptUntilTheyChange)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* text;
        std::pair<int, int> expected; // the pair read; for VisbleHeight the first is the height
    };
    // A number that fits in 64 bits is unpacked, then each part is clamped into -32768..32767:
    // 4000000000 is (40000, 0), so (32767, 0).
    const Case cases[] = {
        {"MainForm", "WindowPos", "4000000000", {32767, 0}},
        {"MainForm", "WindowPos", "-4000000000", {-32768, 0}},
        {"MainForm", "WindowPos", "7000040000", {32767, 32767}},
        {"MainForm", "WindowPos", "100045000", {1000, 32767}},
        {"MainForm", "WindowPos", "9223372036854775807", {32767, -24193}},
        {"MainForm", "WindowSize", "-499990", {0, 10}},
        {"MainForm", "WindowSize", "4000000000", {32767, 0}},
        {"MainForm", "WindowSize", "100040000", {1000, 32767}},
        {"StartButtonForm", "StartButtonPos", "99999900500", {32767, 500}},
        {"StartButtonForm", "StartButtonPos", "-99999900500", {-32768, -500}},
        {"EdgeForm", "VisbleHeight", "9999", {500, 0}},
        {"EdgeForm", "VisbleHeight", "-9223372036854775808", {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.text);
        const std::string line = std::string(c.key) + "=" + c.text;
        WriteIni(std::string("[App]\r\nFirstRunDate=40544\r\n[") + c.section + "]\r\n" + line + "\r\n");
        CapturedLog log;
        {
            auto settings = MakeSettings();
            settings->Load();
            std::pair<int, int> read;
            if (std::string(c.key) == "WindowPos")
                read = settings->GetMainFormWindowPos();
            else if (std::string(c.key) == "WindowSize")
                read = settings->GetMainFormWindowSize();
            else if (std::string(c.key) == "StartButtonPos")
                read = settings->GetStartButtonPos();
            else
                read = {settings->GetFloatingButtonVisibleHeight(), 0};
            EXPECT_EQ(read, c.expected);
            // Save after Load with no change, so the check below sees whether the file kept its
            // out-of-range text.
            settings->Save();
        }
        const std::wstring text = log.Text();
        // The log names the kind of problem, the file path and the text found.
        EXPECT_NE(text.find(L"Out of range"), std::wstring::npos) << text;
        EXPECT_NE(text.find(IniPath()), std::wstring::npos) << text;
        EXPECT_NE(text.find(std::wstring(c.text, c.text + std::strlen(c.text))), std::wstring::npos) << text;
        EXPECT_NE(AppTest::ReadFileBytes(IniPath()).find(line + "\r\n"), std::string::npos)
            << "a save without a change keeps the file's value";
    }

    // Once the user moves the panel, the new place is written.
    WriteIni("[App]\r\nFirstRunDate=40544\r\n[MainForm]\r\nWindowPos=4000000000\r\n");
    {
        auto settings = MakeSettings();
        settings->Load();
        // A set value replaces the clamped one, so the new place (100, 50) is written as 10000050.
        settings->SetMainFormWindowPos(100, 50);
        settings->Save();
    }
    EXPECT_EQ(Forms::IniFile(IniPath()).ReadString(L"MainForm", L"WindowPos", L""), L"10000050");
}

// The panel's default size is kept in 96-DPI units: the same work area gives a smaller
// number at a larger scaling, which the panel draws at the same size in pixels.
TEST(DefaultPanelSizeTest, IsTheWorkAreaLessFortyByThirtyIn96DpiUnits)
{
    struct Case
    {
        RECT workArea;
        int dpi;
        std::pair<int, int> expected;
    };
    // The work area is turned into 96-DPI units first, then less 40 by 30: at 120 DPI, 1280 * 96 /
    // 120 = 1024 - 40 = 984 and 770 * 0.8 = 616 - 30 = 586.
    const Case cases[] = {
        {{10, 20, 1290, 790}, 96, {1240, 740}},
        {{10, 20, 1290, 790}, 120, {984, 586}},
        {{10, 20, 1290, 790}, 144, {813, 483}},
        {{-1920, 0, 0, 1050}, 144, {1240, 670}},
        {{0, 0, 30, 20}, 96, {0, 0}},
        {{10, 20, 1290, 790}, 0, {1240, 740}}, // a failed DPI query counts as 96
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultMainFormWindowSize(c.workArea, c.dpi), c.expected) << c.dpi;
}

TEST_F(UserSettingsTest, TheDefaultPanelSizeIsReadIn96DpiUnitsAndAStoredOneAsItIs)
{
    // The second argument supplies the DPI; at 144 the default size is (813, 483), as in the table
    // above.
    UserSettings settings(&FixedWorkArea, [] { return 144; });
    settings.SetFolder(mFolder.Path());
    settings.Load();
    EXPECT_EQ(settings.GetMainFormWindowSize(), std::make_pair(813, 483));
    // Positions are places on the desktop: pixels, at any scaling.
    EXPECT_EQ(settings.GetMainFormWindowPos(), std::make_pair(30, 20));

    // A file written at 96 DPI reads the same numbers at any scaling.
    WriteIni("[MainForm]\r\nWindowPos=7000005\r\nWindowSize=60000420\r\n[App]\r\nFirstRunDate=40544\r\n");
    for (int dpi : {96, 120, 144}) {
        UserSettings scaled(&FixedWorkArea, [dpi] { return dpi; });
        scaled.SetFolder(mFolder.Path());
        scaled.Load();
        // A stored size and position are used as written at any DPI; only the default is scaled.
        EXPECT_EQ(scaled.GetMainFormWindowSize(), std::make_pair(600, 420)) << dpi;
        EXPECT_EQ(scaled.GetMainFormWindowPos(), std::make_pair(70, 5)) << dpi;
    }
}

// Whether the user chose the panel's size: told by its own key; files from before the
// key count a stored size as the user's.
TEST_F(UserSettingsTest, ThePanelSizeIsTheUsersWhenTheFileSaysSoOrHoldsASizeOfOld)
{
    struct Case
    {
        const char* mainForm;
        bool byUser;
        std::pair<int, int> size;
    };
    const std::pair<int, int> defaultSize{1240, 740};
    const Case cases[] = {
        {"", false, defaultSize},
        {"WindowSize=60000420\r\n", true, {600, 420}},
        {"WindowSize=abc\r\n", false, defaultSize},
        {"WindowSize=60000420\r\nIsWindowSizeSetByUser=0\r\n", false, {600, 420}},
        {"WindowSize=60000420\r\nIsWindowSizeSetByUser=1\r\n", true, {600, 420}},
        {"IsWindowSizeSetByUser=1\r\n", true, defaultSize},
        {"WindowSize=60000420\r\nIsWindowSizeSetByUser=no\r\n", true, {600, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainForm);
        WriteIni(std::string("[App]\r\nFirstRunDate=40544\r\n[MainForm]\r\n") + c.mainForm);
        auto settings = MakeSettings();
        settings->Load();
        EXPECT_EQ(settings->IsMainFormWindowSizeSetByUser(), c.byUser);
        EXPECT_EQ(settings->GetMainFormWindowSize(), c.size);
    }

    // Saved and read back both ways.
    for (bool byUser : {true, false}) {
        {
            auto settings = MakeSettings();
            settings->Load();
            settings->SetMainFormWindowSizeSetByUser(byUser);
            settings->SetMainFormWindowSize(700, 450);
            settings->Save();
        }
        EXPECT_EQ(Forms::IniFile(IniPath()).ReadString(L"MainForm", L"IsWindowSizeSetByUser", L""),
                  byUser ? L"1" : L"0");
        auto reloaded = MakeSettings();
        reloaded->Load();
        EXPECT_EQ(reloaded->IsMainFormWindowSizeSetByUser(), byUser);
        EXPECT_EQ(reloaded->GetMainFormWindowSize(), std::make_pair(700, 450));
    }
}

namespace {

struct HotKeyReadCase
{
    const char* name;
    // Null means the file has no HotKey line at all.
    const char* fileLine; // the [MainForm] line, or null for none
    Forms::HotKey expected;
    bool logged;
};

} // namespace

TEST_F(UserSettingsTest, ReadsTheHotKeyWithItsDefaultAndNone)
{
    const Forms::HotKey ctrlShiftP{true, false, true, false, 'P'};
    // A missing key gives kDefaultHotKey; names match without regard to case or spaces; an empty
    // value means no hot key; an unknown name or a letter with no modifier gives the default and
    // an ERR log naming MainForm/HotKey.
    const HotKeyReadCase cases[] = {
        {"missing key", nullptr, kDefaultHotKey, false},
        {"stored", "HotKey=Ctrl+Shift+P", ctrlShiftP, false},
        {"case and spaces", "HotKey= ctrl + shift + p ", ctrlShiftP, false},
        {"empty is none", "HotKey=", Forms::HotKey{}, false},
        {"unknown name", "HotKey=Ctrl+Banana", kDefaultHotKey, true},
        {"letter alone", "HotKey=Q", kDefaultHotKey, true},
    };
    for (const HotKeyReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "[App]\r\nFirstRunDate=40544\r\n[MainForm]\r\n";
        if (c.fileLine != nullptr)
            text += std::string(c.fileLine) + "\r\n";
        WriteIni(text);
        CapturedLog log;
        auto settings = MakeSettings();
        settings->Load();
        EXPECT_EQ(settings->GetHotKey(), c.expected) << Forms::HotKeyText(settings->GetHotKey());
        const bool logged = log.Text().find(L"MainForm/HotKey") != std::wstring::npos;
        EXPECT_EQ(logged, c.logged) << log.Text();
        if (c.logged) {
            EXPECT_NE(log.Text().find(L"ERR"), std::wstring::npos) << log.Text();
        }
    }
}

TEST_F(UserSettingsTest, TheHotKeyRoundTripsThroughTheFile)
{
    // Each case, the empty HotKey{} included, must come back exactly as saved.
    const Forms::HotKey cases[] = {
        Forms::HotKey{false, true, true, false, VK_F5},
        Forms::HotKey{true, false, false, true, 'K'},
        Forms::HotKey{}, // none: stays none, not the default
        kDefaultHotKey,
    };
    for (const Forms::HotKey& hotKey : cases) {
        SCOPED_TRACE(Forms::HotKeyText(hotKey));
        {
            auto settings = MakeSettings();
            settings->Load();
            settings->SetHotKey(hotKey);
            settings->Save();
        }
        // None is kept as an empty value, which a missing key is not.
        const std::wstring stored =
            Forms::IniFile(IniPath()).ReadString(L"MainForm", L"HotKey", L"(missing)");
        // A hot key whose Key is 0 is stored as an empty string; any other is stored as its text.
        EXPECT_EQ(stored, hotKey.Key != 0 ? Forms::HotKeyText(hotKey) : std::wstring());
        auto reread = MakeSettings();
        reread->Load();
        EXPECT_EQ(reread->GetHotKey(), hotKey);
    }
}
