#pragma once
// The user's window placement and switches, kept in Settings.ini in the data folder
// together with the configuration items. Every Save tells the listeners of the two
// events, whether or not a value changed.

#include "forms/HotKey.h"
#include "toolkit/ConfigItem.h"
#include "toolkit/Event.h"

#include <windows.h>

#include <boost/function.hpp>

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Forms {
class IniFile;
}

// The combination that shows and hides the panel from any program while none is stored.
inline const Forms::HotKey kDefaultHotKey{true, true, false, false, VK_SPACE};

class IUserSettings
{
public:
    virtual ~IUserSettings() = default;

    // Fired by every Save, first.
    Orvel::Lang::OrvelEvent<IUserSettings*, void*> FloatingButtonVisibleHeightChanged;
    // Fired by every Save, second.
    Orvel::Lang::OrvelEvent<IUserSettings*, void*> AutoStartEnabledChanged;

    // Points and sizes travel as (x, y) and (width, height). The setters only store the
    // value: nothing reaches the file until Save. The panel's size is in 96-DPI units, so
    // a file reads the same at any scaling; the positions are screen pixels.
    virtual std::pair<int, int> GetMainFormWindowSize() = 0;
    virtual void SetMainFormWindowSize(int width, int height) = 0;
    // True when the panel's size is one the user gave it by its border; otherwise the size
    // follows the work area of the panel's monitor. Settings that do not tell keep the
    // size as the user's.
    virtual bool IsMainFormWindowSizeSetByUser() { return true; }
    virtual void SetMainFormWindowSizeSetByUser(bool) {}
    virtual std::pair<int, int> GetMainFormWindowPos() = 0;
    virtual void SetMainFormWindowPos(int x, int y) = 0;
    virtual std::pair<int, int> GetStartButtonPos() = 0;
    virtual void SetStartButtonPos(int x, int y) = 0;
    virtual bool IsDrawingReflectionEnabled() = 0;
    virtual void SetDrawingReflectionEnabled(bool enabled) = 0;
    virtual int GetFloatingButtonVisibleHeight() = 0;
    virtual void SetFloatingButtonVisibleHeight(int height) = 0;
    virtual bool IsAutoStartEnabled() = 0;
    virtual void SetAutoStartEnabled(bool enabled) = 0;
    // The combination that shows and hides the panel from any program; a Key of 0 means
    // none. Settings that do not keep one have none.
    virtual Forms::HotKey GetHotKey() { return {}; }
    virtual void SetHotKey(const Forms::HotKey&) {}
    virtual void Load() = 0;
    virtual void Save() = 0;
    // Day serial of the first run.
    virtual int GetFirstRunDate() = 0;
    // True when Settings.ini exists but could not be read at Load (locked by another
    // program, too large, damaged): the values are then only stand-ins, nothing is
    // written to the file, and nothing outside the program may be set from them.
    virtual bool IsSettingsFileUnreadable() { return false; }
};

// Two integers packed into one value as x * 100000 + y, the way Settings.ini stores
// points and sizes. Every pair with |y| < 50000 survives a round trip, negative values
// included; values written by earlier versions with 0 <= y < 50000 read as they always did.
std::int64_t PackPoint(int x, int y);
// Nothing when x would not fit an int.
std::optional<std::pair<int, int>> UnpackPoint(std::int64_t packed);

// The panel's size while the user has not chosen one, in 96-DPI units: the work area
// (in pixels at `dpi`) less 40 across and 30 down, never below zero.
std::pair<int, int> DefaultMainFormWindowSize(const RECT& workArea, int dpi);

// What a window place can hold: positions and sizes travel through 16-bit message fields.
inline constexpr int kMinWindowCoordinate = -32768;
inline constexpr int kMaxWindowCoordinate = 32767;
// The edge button shows 1 to 500 pixels, as the options dialog offers.
inline constexpr int kMinVisibleHeight = 1;
inline constexpr int kMaxVisibleHeight = 500;

class UserSettings : public IUserSettings
{
public:
    using WorkAreaSource = boost::function<RECT()>;
    using DpiSource = boost::function<int()>;
    using ConfigItemList = std::vector<Orvel::Common::IConfigItem*>;

    // Every value starts as zero, false or empty; nothing is read before Load. The panel's
    // defaults follow the primary monitor's work area (the screen without the task bar)
    // as it is at Load; `workArea`, when given, supplies it instead of the screen, and
    // `dpi` the scaling it is measured at instead of the system's.
    explicit UserSettings(WorkAreaSource workArea = WorkAreaSource(), DpiSource dpi = DpiSource());
    ~UserSettings() override;
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    std::pair<int, int> GetMainFormWindowSize() override;
    void SetMainFormWindowSize(int width, int height) override;
    bool IsMainFormWindowSizeSetByUser() override;
    void SetMainFormWindowSizeSetByUser(bool byUser) override;
    std::pair<int, int> GetMainFormWindowPos() override;
    void SetMainFormWindowPos(int x, int y) override;
    std::pair<int, int> GetStartButtonPos() override;
    void SetStartButtonPos(int x, int y) override;
    bool IsDrawingReflectionEnabled() override;
    void SetDrawingReflectionEnabled(bool enabled) override;
    int GetFloatingButtonVisibleHeight() override;
    void SetFloatingButtonVisibleHeight(int height) override;
    bool IsAutoStartEnabled() override;
    void SetAutoStartEnabled(bool enabled) override;
    Forms::HotKey GetHotKey() override;
    void SetHotKey(const Forms::HotKey& hotKey) override;
    // Opens Settings.ini (it need not exist), reads the own keys, records the first-run
    // date on the first start, then reads the configuration items. A number outside what
    // the geometry can hold is clamped into range with a log line; the file keeps it until
    // the value changes. A file that exists but cannot be read gives the defaults and is
    // left as it is for as long as the program runs.
    void Load() override;
    // Writes the own keys, fires the two events, writes the configuration items, and puts
    // it all on disk in one replace. Does nothing before Load. A value clamped at Load and
    // not changed since is not written, so the file keeps what it holds.
    void Save() override;
    int GetFirstRunDate() override;
    bool IsSettingsFileUnreadable() override { return mFileUnreadable; }

    std::wstring GetFolder();
    // The data folder holding Settings.ini; created by the owner, not here.
    void SetFolder(const std::wstring& folder);
    void SetConfigItemList(ConfigItemList* items) { mConfigItemList = items; }

    // The configuration table's item list, read and written after the own keys; not
    // owned, may be null.
    ConfigItemList* mConfigItemList = nullptr;

private:
    struct Range
    {
        int min;
        int max;
    };
    static constexpr Range kAnyInt{INT_MIN, INT_MAX};

    int ReadInt(const wchar_t* section, const wchar_t* key, int defaultValue, Range range = kAnyInt);
    bool ReadBool(const wchar_t* section, const wchar_t* key, bool defaultValue);
    std::pair<int, int> ReadPoint(const wchar_t* section, const wchar_t* key,
                                  std::pair<int, int> defaultValue, Range xRange, Range yRange);
    void WritePoint(const wchar_t* section, const wchar_t* key, std::pair<int, int> value);
    // Writes the text unless it is what a clamp at Load made of the file's value.
    void WriteValue(const wchar_t* section, const wchar_t* key, const std::wstring& text);
    // [MainForm] HotKey: the default when missing or unusable, none when empty.
    Forms::HotKey ReadHotKey();
    void NoteClamped(const wchar_t* section, const wchar_t* key, const std::wstring& text);

    WorkAreaSource mWorkArea;
    DpiSource mDpi;
    std::wstring mFolder;
    std::pair<int, int> mMainFormWindowSize{0, 0};
    bool mIsMainFormWindowSizeSetByUser = false;
    std::pair<int, int> mMainFormWindowPos{0, 0};
    std::pair<int, int> mStartButtonPos{0, 0};
    bool mIsDrawingReflectionEnabled = false;
    int mFloatingButtonVisibleHeight = 0;
    bool mIsAutoStartEnabled = false;
    Forms::HotKey mHotKey;
    int mFirstRunDate = 0;
    bool mFileUnreadable = false;
    // "Section/Key" of each value clamped at Load, with the text its clamped value writes.
    std::map<std::wstring, std::wstring> mClamped;
    std::unique_ptr<Forms::IniFile> mIniFile;
};
