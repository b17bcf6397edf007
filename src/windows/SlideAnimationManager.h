#pragma once

#include <cstddef>

// The panel as the slide animation moves it: screen position, height, enabled state,
// visibility and the daily advertisement it shows.
class ISlidePanel
{
public:
    virtual ~ISlidePanel() = default;
    virtual int GetTop() const = 0;
    virtual void SetTop(int top) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SelectLinkAd(int index) = 0;
};

// The edge button as the slide animation sees it: where a shown panel's top goes,
// and the 10-ms timer that drives a slide.
class ISlideEdge
{
public:
    virtual ~ISlideEdge() = default;
    // Screen y of the button's lowest row + 1.
    virtual int GetBottom() const = 0;
    // Starting a timer that already runs changes nothing.
    virtual void StartSlideTimer() = 0;
    virtual void StopSlideTimer() = 0;
};

enum class SlideState
{
    Hidden = 1,
    Shown = 2,
    Hiding = 3,
    Showing = 4,
};

// Slides the panel down under the edge button and up out of sight, one fixed
// step per timer tick, and decides which user actions start a slide.
class SlideAnimationManager
{
public:
    static constexpr int kShowStep = 800;
    static constexpr int kHideStep = 200;
    // A hidden panel's bottom edge stays this far above the top of the screen.
    static constexpr int kHiddenGap = 10;

    // Both set before the timer first runs; not owned.
    void SetWindows(ISlideEdge* edge, ISlidePanel* panel);

    // One animation step; true when the slide has ended in this step.
    bool Step();

    // The slide timer's tick: one step; when the slide ends the timer stops, and
    // after a hide the panel shows the day's advertisement (today mod the count).
    void OnSlideTimerTick(int todayDaySerial, std::size_t adCount);

    // The triggers that may start a slide.
    void OnEdgeShown(); // right after start-up: the panel slides up
    void OnEdgeClick(); // toggles, whatever the auto-hide switch says
    void OnApplicationDeactivate();
    void OnPanelRequestToHide(); // a plain click on the panel's surface
    void OnEdgeDragEnter();      // something dragged over the button brings the panel out
    // The panel was closed (Alt+F4, its system menu): a shown or showing panel slides up,
    // as after a click on the button; a hidden one stays hidden.
    void OnPanelClose();
    // The button or the panel was brought back onto a screen: the panel jumps to its
    // hidden place and slides down under the button, whatever it was doing.
    void SlideDownFromAbove();
    // The panel's height changed: a hidden panel moves to its new hidden place, so that no
    // row of a taller one comes into sight; a shown or sliding one is left to the slide.
    void OnPanelResized();

    SlideState GetState() const { return mState; }
    bool IsAutoHideEnabled() const { return mIsAutoHideEnabled; }
    // A stuck panel does not hide by itself.
    void SetAutoHideEnabled(bool enabled) { mIsAutoHideEnabled = enabled; }

private:
    bool mIsAutoHideEnabled = true;
    ISlideEdge* mEdgeForm = nullptr;
    ISlidePanel* mMainForm = nullptr;
    SlideState mState = SlideState::Shown;
    // The slide under way has disabled the panel (each slide does so at its first step).
    bool mPanelDisabled = false;

    void StartSlide();
    void DisablePanelOnce();
};
