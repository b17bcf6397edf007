#pragma once

#include <string>

// Counts the minutes of the update timer. The check may run from the eleventh tick
// on, only while the panel is hidden, and at most once per program run.
class UpdateCheckCountdown
{
public:
    static constexpr int kInitialCount = 10;

    // One tick of the 60-second update timer. True exactly once: on the first tick
    // that finds the countdown below zero and the panel hidden. The caller then
    // stops the timer and runs the check.
    bool Tick(bool panelHidden);

    int Remaining() const { return mCountdown; }
    bool HasFired() const { return mFired; }

private:
    int mCountdown = kInitialCount;
    bool mFired = false;
};

// The tip shows on every 30th day counted from the first run (day 29, 59, 89, ...),
// in both directions so that a clock moved back still finds its day.
bool IsUpdateCheckDay(int todayDaySerial, int firstRunDaySerial);

// Site address (scheme and host with a trailing "/") + "Pellora/CheckUpdate.php?v="
// + the dotted four-part version, with exactly one "/" after the host.
std::wstring BuildUpdateUrl(const std::wstring& siteAddress, const std::wstring& versionText);

// What the check shows and opens, behind a seam so the rule runs without a desktop.
class IUpdateCheckUi
{
public:
    virtual ~IUpdateCheckUi() = default;
    // Modal tip with only an OK button, its top-left corner at the screen point;
    // returns when the user closes it.
    virtual void ShowTip(const std::wstring& text, int x, int y) = 0;
    // Opens the address in the user's web browser; failures are ignored. Only a web
    // address on a valid site is handed to the shell: anything else could start a program.
    virtual void OpenUrl(const std::wstring& url) = 0;
};

struct UpdateCheckInput
{
    int TodayDaySerial = 0;
    int FirstRunDaySerial = 0;
    std::wstring TipText; // "App_DoYouWantToCheckUpdate" in the user's language
    std::wstring SiteAddress;
    std::wstring VersionText; // the program file's version, e.g. 1.0.0.14
};

inline constexpr int kUpdateTipX = 200;
inline constexpr int kUpdateTipY = 100;

// On an update day: show the tip, then open the update page (the user cannot decline).
// Returns true when the tip was shown. While the site address is a placeholder (a domain
// reserved for examples) nothing at it belongs to the product: the check does not run and
// says so in one log line.
bool TryCheckUpdate(const UpdateCheckInput& input, IUpdateCheckUi& ui);

// The real tip (a message box moved to its place) and the shell's "open" action.
class ShellUpdateCheckUi final : public IUpdateCheckUi
{
public:
    explicit ShellUpdateCheckUi(std::wstring caption);
    void ShowTip(const std::wstring& text, int x, int y) override;
    void OpenUrl(const std::wstring& url) override;

private:
    std::wstring mCaption;
};
