#pragma once

#include "windows/SlideAnimationManager.h"

#include <boost/function.hpp>

namespace Forms {
class Control;
class Timer;
}

// The slide animation's view of a real panel window: its bounds and enabled state, and
// the panel's own way of showing an advertisement.
class ControlSlidePanel final : public ISlidePanel
{
public:
    ControlSlidePanel(Forms::Control& panel, boost::function<void(int index)> selectLinkAd);

    int GetTop() const override;
    void SetTop(int top) override;
    int GetHeight() const override;
    void SetEnabled(bool enabled) override;
    bool IsVisible() const override;
    void SelectLinkAd(int index) override;

private:
    Forms::Control& mPanel;
    boost::function<void(int)> mSelectLinkAd;
};

// The slide animation's view of the real edge button and its slide timer.
class ControlSlideEdge final : public ISlideEdge
{
public:
    ControlSlideEdge(Forms::Control& edge, Forms::Timer& slideTimer);

    int GetBottom() const override;
    void StartSlideTimer() override;
    void StopSlideTimer() override;

private:
    Forms::Control& mEdge;
    Forms::Timer& mSlideTimer;
};
