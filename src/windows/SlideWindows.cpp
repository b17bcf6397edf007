/*
 * Adapts a Forms control and a timer to the slide animation's panel and edge interfaces. Each
 * panel call passes straight to the wrapped control, and the edge reports its control's bottom and
 * switches the slide timer on or off.
 */
#include "windows/SlideWindows.h"

#include "forms/Control.h"
#include "forms/Timer.h"

#include <utility>

// Holds references only, so the control and the timer must outlive these adapters.
ControlSlidePanel::ControlSlidePanel(Forms::Control& panel, boost::function<void(int index)> selectLinkAd)
    : mPanel(panel)
    , mSelectLinkAd(std::move(selectLinkAd))
{}

int ControlSlidePanel::GetTop() const
{
    return mPanel.Top();
}

void ControlSlidePanel::SetTop(int top)
{
    mPanel.SetTop(top);
}

int ControlSlidePanel::GetHeight() const
{
    return mPanel.Height();
}

void ControlSlidePanel::SetEnabled(bool enabled)
{
    mPanel.SetEnabled(enabled);
}

bool ControlSlidePanel::IsVisible() const
{
    return mPanel.Visible();
}

void ControlSlidePanel::SelectLinkAd(int index)
{
    // An adapter built with an empty function ignores advertisement selection instead of calling
    // it.
    if (mSelectLinkAd)
        mSelectLinkAd(index);
}

ControlSlideEdge::ControlSlideEdge(Forms::Control& edge, Forms::Timer& slideTimer)
    : mEdge(edge)
    , mSlideTimer(slideTimer)
{}

int ControlSlideEdge::GetBottom() const
{
    return mEdge.BoundsRect().bottom;
}

void ControlSlideEdge::StartSlideTimer()
{
    mSlideTimer.SetEnabled(true);
}

void ControlSlideEdge::StopSlideTimer()
{
    mSlideTimer.SetEnabled(false);
}
