/*
 * Keeps the user's window, panel and key settings in memory and stores them in Settings.ini in the
 * folder given by SetFolder. Load opens the file and reads each value through ReadInt, ReadBool,
 * ReadPoint or ReadHotKey. These fall back to the default on missing or unreadable text and clamp
 * out-of-range numbers, noting each clamped value. Load then records the first run date once and
 * lets each registered config item read its own key. Save writes the values back, skipping those
 * that only differ because of clamping, fires the two change events and commits the file once;
 * before any Load it does nothing.
 */
#include "app/UserSettings.h"

#include "app/DaySerial.h"
#include "forms/Dpi.h"
#include "forms/IniFile.h"
#include "forms/Screen.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <algorithm>
#include <limits>

namespace {

// Points are packed as x * 100000 + y, so y must stay within half the factor either way: (3, 7)
// packs to 300007 and (3, -7) to 299993.
constexpr std::int64_t PointFactor = 100000;
constexpr std::int64_t HalfPointFactor = PointFactor / 2;

// A whole value of optional sign and decimal digits, nothing else.
std::optional<std::int64_t> ParseInt64(const std::wstring& text)
{
    // No white space is skipped; a space anywhere makes the text unreadable.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Empty text or a lone sign is unreadable.
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the smallest value fits too.
    std::int64_t value = 0;
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9')
            return std::nullopt;
        const int digit = c - L'0';
        // Checks before multiplying that value * 10 - digit stays at or above the minimum. With
        // value -922337203685477580, digit 8 passes and reaches the minimum exactly, while digit 9
        // fails.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The size of the minimum has no positive counterpart in int64, so that text overflows.
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

// The two halves of a packed point; x may lie beyond the int range.
std::pair<std::int64_t, std::int64_t> UnpackPoint64(std::int64_t packed)
{
    // Division truncates toward zero, so the remainder carries the sign of the value.
    // A remainder of half the factor or more in size belongs to the neighbouring x: a
    // negative y packed with x, or a positive y packed with a negative x.
    std::int64_t x = packed / PointFactor;
    std::int64_t y = packed % PointFactor;
    // For 299993, the division gives x 2 and remainder 99993, which is at least 50000, so the
    // result becomes (3, -7). For -299993, the remainder -99993 turns (-2, -99993) into (-3, 7).
    if (y >= HalfPointFactor) {
        y -= PointFactor;
        ++x;
    } else if (y <= -HalfPointFactor) {
        y += PointFactor;
        --x;
    }
    return {x, y};
}

int Clamp(std::int64_t value, int min, int max)
{
    // Clamped in 64 bits before narrowing, so a value beyond int never wraps.
    return static_cast<int>(std::clamp<std::int64_t>(value, min, max));
}

} // namespace

std::int64_t PackPoint(int x, int y)
{
    // Computed in 64 bits, because an x near the int limits times 100000 does not fit in int.
    return static_cast<std::int64_t>(x) * PointFactor + y;
}

std::optional<std::pair<int, int>> UnpackPoint(std::int64_t packed)
{
    const auto [x, y] = UnpackPoint64(packed);
    // After UnpackPoint64, y lies strictly between -50000 and 50000 and always fits, so only x is
    // checked.
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        return std::nullopt;
    return std::pair<int, int>(static_cast<int>(x), static_cast<int>(y));
}

std::pair<int, int> DefaultMainFormWindowSize(const RECT& workArea, int dpi)
{
    const Orvel::Common::DpiScale scale(dpi);
    // The work area's width and height in the scale's units, less 40 and 30, never below 0.
    return {std::max(0, scale.Units(workArea.right - workArea.left) - 40),
            std::max(0, scale.Units(workArea.bottom - workArea.top) - 30)};
}

UserSettings::UserSettings(WorkAreaSource workArea, DpiSource dpi)
    : mWorkArea(std::move(workArea))
    , mDpi(std::move(dpi))
{}

UserSettings::~UserSettings() = default;

std::pair<int, int> UserSettings::GetMainFormWindowSize()
{
    return mMainFormWindowSize;
}

void UserSettings::SetMainFormWindowSize(int width, int height)
{
    mMainFormWindowSize = {width, height};
}

bool UserSettings::IsMainFormWindowSizeSetByUser()
{
    return mIsMainFormWindowSizeSetByUser;
}

void UserSettings::SetMainFormWindowSizeSetByUser(bool byUser)
{
    mIsMainFormWindowSizeSetByUser = byUser;
}

std::pair<int, int> UserSettings::GetMainFormWindowPos()
{
    return mMainFormWindowPos;
}

void UserSettings::SetMainFormWindowPos(int x, int y)
{
    mMainFormWindowPos = {x, y};
}

std::pair<int, int> UserSettings::GetStartButtonPos()
{
    return mStartButtonPos;
}

void UserSettings::SetStartButtonPos(int x, int y)
{
    mStartButtonPos = {x, y};
}

bool UserSettings::IsDrawingReflectionEnabled()
{
    return mIsDrawingReflectionEnabled;
}

void UserSettings::SetDrawingReflectionEnabled(bool enabled)
{
    mIsDrawingReflectionEnabled = enabled;
}

int UserSettings::GetFloatingButtonVisibleHeight()
{
    return mFloatingButtonVisibleHeight;
}

void UserSettings::SetFloatingButtonVisibleHeight(int height)
{
    mFloatingButtonVisibleHeight = height;
}

bool UserSettings::IsAutoStartEnabled()
{
    return mIsAutoStartEnabled;
}

void UserSettings::SetAutoStartEnabled(bool enabled)
{
    mIsAutoStartEnabled = enabled;
}

Forms::HotKey UserSettings::GetHotKey()
{
    return mHotKey;
}

void UserSettings::SetHotKey(const Forms::HotKey& hotKey)
{
    mHotKey = hotKey;
}

int UserSettings::GetFirstRunDate()
{
    return mFirstRunDate;
}

std::wstring UserSettings::GetFolder()
{
    return mFolder;
}

void UserSettings::SetFolder(const std::wstring& folder)
{
    mFolder = folder;
}

void UserSettings::NoteClamped(const wchar_t* section, const wchar_t* key, const std::wstring& text)
{
    // The note holds the text of the clamped value, as Save would write it, under "section/key".
    mClamped[std::wstring(section) + L"/" + key] = text;
}

void UserSettings::WriteValue(const wchar_t* section, const wchar_t* key, const std::wstring& text)
{
    const auto clamped = mClamped.find(std::wstring(section) + L"/" + key);
    // While the value still equals its clamped load value, nothing is written, so the file keeps
    // the user's original text. Once the value changes, the note is dropped and the new value is
    // written.
    if (clamped != mClamped.end()) {
        if (clamped->second == text)
            return;
        mClamped.erase(clamped);
    }
    mIniFile->WriteString(section, key, text);
}

int UserSettings::ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue, Range range)
{
    const std::wstring text = mIniFile->ReadString(section, key, std::wstring());
    // A missing key and an empty value both give the default without a log line.
    if (text.empty())
        return defaultValue;
    const std::optional<std::int64_t> value = ParseInt64(text);
    // With the kAnyInt range, a value outside it is unreadable and gives the default. With any
    // narrower range, such a value is clamped instead.
    const bool limited = range.min != kAnyInt.min || range.max != kAnyInt.max;
    if (!value || (!limited && (*value < range.min || *value > range.max))) {
        LOG_ERR("UserSettings::Load",
                L"Unreadable " << section << L"/" << key << L" in Settings.ini: " << text);
        return defaultValue;
    }
    const int result = Clamp(*value, range.min, range.max);
    // An int compared with the int64 value, so clamping from beyond the int range is detected too.
    if (result != *value) {
        LOG_ERR("UserSettings::Load", L"Out of range " << section << L"/" << key << L" in "
                                                       << mIniFile->FileName() << L": " << text
                                                       << L", clamped to " << result);
        NoteClamped(section, key, std::to_wstring(result));
    }
    return result;
}

// Any integer other than 0 is true.
bool UserSettings::ReadBool(const wchar_t* section, const wchar_t* key, bool defaultValue)
{
    // Uses ReadInt's default range, parsing and error log; "2" reads as true.
    return ReadInt(section, key, defaultValue ? 1 : 0) != 0;
}

std::pair<int, int> UserSettings::ReadPoint(const wchar_t* section, const wchar_t* key,
                                            std::pair<int, int> defaultValue, Range xRange, Range yRange)
{
    const std::wstring text = mIniFile->ReadString(section, key, std::wstring());
    if (text.empty())
        return defaultValue;
    const std::optional<std::int64_t> packed = ParseInt64(text);
    if (!packed) {
        LOG_ERR("UserSettings::Load",
                L"Unreadable " << section << L"/" << key << L" in Settings.ini: " << text);
        return defaultValue;
    }
    // Unpacked in 64 bits so that an x beyond the int range is clamped rather than rejected.
    const auto [x, y] = UnpackPoint64(*packed);
    const std::pair<int, int> point(Clamp(x, xRange.min, xRange.max), Clamp(y, yRange.min, yRange.max));
    if (point.first != x || point.second != y) {
        LOG_ERR("UserSettings::Load", L"Out of range " << section << L"/" << key << L" in "
                                                       << mIniFile->FileName() << L": " << text << L" (" << x
                                                       << L", " << y << L"), clamped to (" << point.first
                                                       << L", " << point.second << L")");
        // Noted in packed form, the same text WritePoint produces, so an unchanged clamped point
        // is not written back.
        NoteClamped(section, key, std::to_wstring(PackPoint(point.first, point.second)));
    }
    return point;
}

void UserSettings::WritePoint(const wchar_t* section, const wchar_t* key, std::pair<int, int> value)
{
    WriteValue(section, key, std::to_wstring(PackPoint(value.first, value.second)));
}

Forms::HotKey UserSettings::ReadHotKey()
{
    // A missing key gives the default; an empty value is the user's choice of none.
    const std::wstring text = mIniFile->ReadString(L"MainForm", L"HotKey", Forms::HotKeyText(kDefaultHotKey));
    if (text.empty())
        return Forms::HotKey{};
    const std::optional<Forms::HotKey> hotKey = Forms::ParseHotKey(text);
    if (!hotKey) {
        LOG_ERR("UserSettings::Load", L"Unusable MainForm/HotKey in Settings.ini: "
                                          << text << L", " << Forms::HotKeyText(kDefaultHotKey)
                                          << L" is used");
        // Unparseable text falls back to the default key, while an empty value stays the user's
        // choice of none.
        return kDefaultHotKey;
    }
    return *hotKey;
}

void UserSettings::Load()
{
    // A fresh file object on every Load. The clamping notes refer to the previous file's text and
    // are cleared.
    mIniFile = std::make_unique<Forms::IniFile>(Orvel::Common::JoinPath(mFolder, L"Settings.ini"));
    mClamped.clear();
    // Remembered so that Save never overwrites a file that could not be read.
    mFileUnreadable = mIniFile->LoadFailed();
    if (mFileUnreadable) {
        LOG_ERR("UserSettings::Load",
                mIniFile->FileName()
                    << L" could not be read: the defaults are used and the file is left as it is");
    }

    // The panel's defaults follow the work area as it is now.
    const RECT workArea = mWorkArea ? mWorkArea() : Forms::Screen::WorkAreaRect();
    constexpr Range position{kMinWindowCoordinate, kMaxWindowCoordinate};
    constexpr Range size{0, kMaxWindowCoordinate};
    mMainFormWindowPos =
        ReadPoint(L"MainForm", L"WindowPos", {workArea.left + 20, workArea.top}, position, position);
    const std::pair<int, int> defaultSize =
        DefaultMainFormWindowSize(workArea, mDpi ? mDpi() : Forms::SystemDpi());
    mMainFormWindowSize = ReadPoint(L"MainForm", L"WindowSize", defaultSize, size, size);
    // Files from before the key have a size only when the user made one: it stays his.
    const bool sizeStored =
        ParseInt64(mIniFile->ReadString(L"MainForm", L"WindowSize", std::wstring())).has_value();
    mIsMainFormWindowSizeSetByUser = ReadBool(L"MainForm", L"IsWindowSizeSetByUser", sizeStored);
    mStartButtonPos = ReadPoint(L"StartButtonForm", L"StartButtonPos", {300, 200}, position, position);
    mIsDrawingReflectionEnabled = ReadBool(L"MainForm", L"IsDrawingReflectionEnabled", false);
    // The key is spelled so in every Settings.ini ever written.
    mFloatingButtonVisibleHeight =
        ReadInt(L"EdgeForm", L"VisbleHeight", 5, Range{kMinVisibleHeight, kMaxVisibleHeight});
    mIsAutoStartEnabled = ReadBool(L"MainForm", L"IsAutoStartEnabled", true);
    mHotKey = ReadHotKey();
    // -1 means no date has been recorded.
    mFirstRunDate = ReadInt(L"App", L"FirstRunDate", -1);

    if (mFirstRunDate == -1 && mFileUnreadable) {
        // Not recorded: the file may well hold the real date.
        mFirstRunDate = TodayDaySerial();
    } else if (mFirstRunDate == -1) {
        mFirstRunDate = TodayDaySerial();
        // Written and committed at once, so the date is kept even if the program never reaches
        // Save.
        mIniFile->WriteInteger(L"App", L"FirstRunDate", mFirstRunDate);
        if (!mIniFile->Commit())
            LOG_ERR("UserSettings::Load", L"Cannot write " << mIniFile->FileName());
    }

    // Without an item list, only the values above are loaded.
    if (mConfigItemList != nullptr) {
        for (Orvel::Common::IConfigItem* item : *mConfigItemList) {
            // A missing or unreadable value keeps the item's current value.
            item->FromString(mIniFile->ReadString(item->GetSection(), item->GetKey(), std::wstring()));
        }
    }
}

void UserSettings::Save()
{
    // Save before Load has no file object and writes nothing.
    if (!mIniFile)
        return;

    if (mFileUnreadable) {
        // The listeners still hear of the save; the file is not written over.
        LOG_ERR("UserSettings::Save",
                L"Settings not saved: " << mIniFile->FileName() << L" could not be read at start");
        // Fired here too, so listeners act on the values in memory even though the file is not
        // written.
        FloatingButtonVisibleHeightChanged.Fire(this, nullptr);
        AutoStartEnabledChanged.Fire(this, nullptr);
        return;
    }

    // Points and the visible height go through WriteValue, so values that were only clamped on
    // load keep the user's text. The booleans and the hot key are written directly.
    WritePoint(L"MainForm", L"WindowPos", mMainFormWindowPos);
    WritePoint(L"MainForm", L"WindowSize", mMainFormWindowSize);
    mIniFile->WriteBool(L"MainForm", L"IsWindowSizeSetByUser", mIsMainFormWindowSizeSetByUser);
    WritePoint(L"StartButtonForm", L"StartButtonPos", mStartButtonPos);
    mIniFile->WriteBool(L"MainForm", L"IsDrawingReflectionEnabled", mIsDrawingReflectionEnabled);
    WriteValue(L"EdgeForm", L"VisbleHeight", std::to_wstring(mFloatingButtonVisibleHeight));
    mIniFile->WriteBool(L"MainForm", L"IsAutoStartEnabled", mIsAutoStartEnabled);
    // A hot key with Key 0 is saved as an empty value, which ReadHotKey reads back as no hot key
    // rather than the default.
    mIniFile->WriteString(L"MainForm", L"HotKey",
                          mHotKey.Key != 0 ? Forms::HotKeyText(mHotKey) : std::wstring());

    // Fired after the values are set but before Commit, so listeners run even when the write later
    // fails.
    FloatingButtonVisibleHeightChanged.Fire(this, nullptr);
    AutoStartEnabledChanged.Fire(this, nullptr);

    if (mConfigItemList != nullptr) {
        // Item values are written after the settings above, so an item with the same section and
        // key would replace that setting's text.
        for (Orvel::Common::IConfigItem* item : *mConfigItemList)
            mIniFile->WriteString(item->GetSection(), item->GetKey(), item->ToString());
    }

    // One Commit writes every change at once; a failure is only logged.
    if (!mIniFile->Commit())
        LOG_ERR("UserSettings::Save", L"Cannot write " << mIniFile->FileName());
}
