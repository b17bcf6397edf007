/*
 * Drives the panel's slide as a four-state machine advanced by the edge's timer. The trigger
 * methods only start that timer when the state allows it. Each tick calls Step, which turns Hidden
 * into Showing or Shown into Hiding and then moves the panel one step. Step disables the panel
 * once per slide and enables it again on arrival at the shown place. It reports the end of the
 * slide so the tick can stop the timer and, after a hide, choose the day's advertisement.
 */
#include "windows/SlideAnimationManager.h"

#include "windows/AdItem.h"

void SlideAnimationManager::SetWindows(ISlideEdge* edge, ISlidePanel* panel)
{
    mEdgeForm = edge;
    mMainForm = panel;
}

bool SlideAnimationManager::Step()
{
    if (mEdgeForm == nullptr || mMainForm == nullptr)
        return true; // nothing to move: the slide is over before it began

    if (mState == SlideState::Hidden) {
        // A new show starts here: clearing mPanelDisabled lets this slide disable the panel at its
        // first move.
        mState = SlideState::Showing;
        mPanelDisabled = false;
    }

    if (mState == SlideState::Showing) {
        const int bottom = mEdgeForm->GetBottom();
        // Moves the panel down 800 pixels a tick and snaps it to the edge's bottom once less than
        // a step is left. A 600-high panel hidden at -610 is 650 from a bottom of 40, so it snaps
        // on the first tick.
        if (bottom - mMainForm->GetTop() < kShowStep) {
            mMainForm->SetTop(bottom);
            mState = SlideState::Shown;
            mMainForm->SetEnabled(true);
            return true;
        }
        DisablePanelOnce();
        mMainForm->SetTop(mMainForm->GetTop() + kShowStep);
        return false;
    }

    if (mState == SlideState::Shown) {
        mState = SlideState::Hiding;
        mPanelDisabled = false;
    }

    // Only Hiding is left here.
    const int hiddenTop = -mMainForm->GetHeight() - kHiddenGap;
    // Hiding goes 200 pixels a tick: from 40 towards -610 the panel passes -160, -360 and -560,
    // then snaps, ending on the fourth tick.
    if (mMainForm->GetTop() - hiddenTop < kHideStep) {
        // The panel stays as it is: a hidden panel that was never disabled is
        // simply out of sight.
        mMainForm->SetTop(hiddenTop);
        mState = SlideState::Hidden;
        return true;
    }
    DisablePanelOnce();
    mMainForm->SetTop(mMainForm->GetTop() - kHideStep);
    return false;
}

void SlideAnimationManager::DisablePanelOnce()
{
    // Disabling repaints the whole panel: once per slide, not at every 10-ms step.
    if (mPanelDisabled)
        return;
    mMainForm->SetEnabled(false);
    mPanelDisabled = true;
}

void SlideAnimationManager::OnSlideTimerTick(int todayDaySerial, std::size_t adCount)
{
    if (!Step())
        return;
    if (mEdgeForm != nullptr)
        mEdgeForm->StopSlideTimer();
    // The timer stops after a show as well, but only a finished hide chooses an advertisement. An
    // empty index leaves the panel's advertisement as it is.
    if (mState != SlideState::Hidden || mMainForm == nullptr)
        return;
    if (const auto index = SelectLinkAdIndex(todayDaySerial, adCount))
        mMainForm->SelectLinkAd(static_cast<int>(*index));
}

void SlideAnimationManager::StartSlide()
{
    // Since a running timer is left running, a trigger during a slide neither restarts it nor
    // reverses its direction.
    if (mEdgeForm != nullptr)
        mEdgeForm->StartSlideTimer();
}

void SlideAnimationManager::OnEdgeShown()
{
    StartSlide();
}

void SlideAnimationManager::OnEdgeClick()
{
    StartSlide();
}

void SlideAnimationManager::OnApplicationDeactivate()
{
    if (mState == SlideState::Shown && mIsAutoHideEnabled && mMainForm != nullptr && mMainForm->IsVisible())
        StartSlide();
}

void SlideAnimationManager::OnPanelRequestToHide()
{
    if (mState == SlideState::Shown && mIsAutoHideEnabled)
        StartSlide();
}

void SlideAnimationManager::OnEdgeDragEnter()
{
    if (mState == SlideState::Hidden && mIsAutoHideEnabled)
        StartSlide();
}

void SlideAnimationManager::OnPanelClose()
{
    // mPanelDisabled stays set from the show, so the reversed slide does not disable the panel
    // again.
    if (mState == SlideState::Showing)
        mState = SlideState::Hiding; // turns round where it is
    if (mState == SlideState::Shown || mState == SlideState::Hiding)
        StartSlide();
}

void SlideAnimationManager::SlideDownFromAbove()
{
    if (mEdgeForm == nullptr || mMainForm == nullptr)
        return;
    // Forcing Hidden means the next tick starts a show from the hidden place. Step's Hidden branch
    // also clears mPanelDisabled, so this slide disables the panel again.
    mMainForm->SetTop(-mMainForm->GetHeight() - kHiddenGap);
    mState = SlideState::Hidden;
    StartSlide();
}

void SlideAnimationManager::OnPanelResized()
{
    if (mState == SlideState::Hidden && mMainForm != nullptr)
        mMainForm->SetTop(-mMainForm->GetHeight() - kHiddenGap);
}
