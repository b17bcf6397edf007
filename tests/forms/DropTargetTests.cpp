// The shared drop-target half: COM identity and the guard that keeps anything a handler
// throws inside the drop target.

#include "forms/Application.h"
#include "forms/DropTarget.h"
#include "toolkit/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gathers everything logged while it exists. Members are destroyed in reverse order, so the
// registration ends before the stream it points at goes away.
class CapturedLog : public Orvel::Common::Logging::IAppender
{
public:
    CapturedLog() = default;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;
    std::wostream& GetStream() override { return mStream; }
    std::wstring Text() const { return mStream.str(); }

private:
    std::wostringstream mStream;
    // Declared after the stream it hands out.
    Orvel::Common::Logging::ScopedAppender mRegistration{*this};
};

// None throws from no step; Call answers it with E_FAIL.
enum class Step
{
    None,
    Enter,
    Over,
    Leave,
    Drop,
};

// Records its calls; throws from the chosen step, a standard or an unknown exception.
class TestTarget final : public Forms::DropTarget
{
public:
    TestTarget()
        : Forms::DropTarget(L"TestTarget")
    {}

    Step throwIn = Step::None;
    bool throwUnknown = false;
    bool failedThrows = false;
    std::vector<Step> calls;
    int failures = 0;

private:
    // effect is set to DROPEFFECT_LINK before any throw. A DROPEFFECT_NONE seen afterwards
    // therefore shows that the base class replaced the handler's answer.
    void Run(Step step, DWORD& effect)
    {
        calls.push_back(step);
        effect = DROPEFFECT_LINK;
        if (step != throwIn)
            return;
        if (throwUnknown)
            throw 42;
        throw std::runtime_error("the handler broke");
    }
    void OnDragEnter(IDataObject*, DWORD, POINTL, DWORD& effect) override { Run(Step::Enter, effect); }
    void OnDragOver(DWORD, POINTL, DWORD& effect) override { Run(Step::Over, effect); }
    void OnDragLeave() override
    {
        DWORD effect = 0;
        Run(Step::Leave, effect);
    }
    void OnDrop(IDataObject*, DWORD, POINTL, DWORD& effect) override { Run(Step::Drop, effect); }
    // Counts how often the base class asks the owner to forget a failed drag. failedThrows makes
    // this clean-up throw as well, a case that must also be caught and logged.
    void OnDragFailed() override
    {
        ++failures;
        if (failedThrows)
            throw std::runtime_error("and so did the clean-up");
    }
};

// Drives the public IDropTarget entry points with a fixed point and MK_LBUTTON. DragLeave takes no
// effect, so it leaves effect alone.
HRESULT Call(TestTarget& target, Step step, DWORD& effect)
{
    switch (step) {
    case Step::Enter:
        return target.DragEnter(nullptr, MK_LBUTTON, POINTL{1, 2}, &effect);
    case Step::Over:
        return target.DragOver(MK_LBUTTON, POINTL{1, 2}, &effect);
    case Step::Leave:
        return target.DragLeave();
    case Step::Drop:
        return target.Drop(nullptr, 0, POINTL{1, 2}, &effect);
    case Step::None:
        break;
    }
    return E_FAIL;
}

} // namespace

TEST(DropTarget, AnswersOnlyUnknownAndDropTargetAndNeverDeletesItself)
{
    TestTarget target;
    void* object = nullptr;
    EXPECT_EQ(target.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IDropTarget*>(&target));
    EXPECT_EQ(target.QueryInterface(IID_IDropTarget, &object), S_OK);
    // Both successful queries added a reference, so the count went from 0 to 2.
    EXPECT_EQ(target.RefCount(), 2);
    // A non-null value is stored first, to prove that a refused query writes nullptr back.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(target.QueryInterface(IID_IDataObject, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(target.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(target.Release(), 1u);
    EXPECT_EQ(target.Release(), 0u);
    // Still alive: the owner, not the count, decides its life.
    EXPECT_EQ(target.AddRef(), 1u);
    target.Release();
}

TEST(DropTarget, WhatAHandlerThrowsIsCaughtLoggedAndAnsweredWithAFailure)
{
    struct Case
    {
        const char* what;
        Step step;
        bool unknown;
        bool failedThrows;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"drag enter", Step::Enter, false, false, L"the handler broke"},
        {"drag over", Step::Over, false, false, L"the handler broke"},
        {"drag leave", Step::Leave, false, false, L"the handler broke"},
        {"drop", Step::Drop, false, false, L"the handler broke"},
        {"drop, not a standard exception", Step::Drop, true, false, L"unknown exception"},
        {"drop, and the clean-up throws too", Step::Drop, false, true, L"could not forget the failed drag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedLog log;
        TestTarget target;
        target.throwIn = c.step;
        target.throwUnknown = c.unknown;
        target.failedThrows = c.failedThrows;
        // Both bits are set going in, so a DROPEFFECT_NONE afterwards can only come from the
        // target.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
        EXPECT_EQ(Call(target, c.step, effect), E_UNEXPECTED);
        if (c.step != Step::Leave) {
            EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "nothing was dropped";
        }
        // Exactly one call, also when OnDragFailed itself throws, as in the last case.
        EXPECT_EQ(target.failures, 1) << "the owner is told to forget the drag";
        EXPECT_NE(log.Text().find(L"TestTarget"), std::wstring::npos) << "whose drop target failed";
        EXPECT_NE(log.Text().find(c.logged), std::wstring::npos);

        // The next drag goes through every step.
        target.throwIn = Step::None;
        target.calls.clear();
        // A failure is not sticky: the next full drag succeeds step by step, and no further
        // OnDragFailed call is made.
        for (Step step : {Step::Enter, Step::Over, Step::Drop}) {
            effect = DROPEFFECT_COPY;
            EXPECT_EQ(Call(target, step, effect), S_OK);
            EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
        }
        EXPECT_EQ(target.calls, (std::vector<Step>{Step::Enter, Step::Over, Step::Drop}));
        EXPECT_EQ(target.failures, 1);
    }
}

TEST(DropTarget, RegistersOnceAndRevokes)
{
    Forms::Application::Instance().Initialize();
    HWND window =
        ::CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        TestTarget target;
        // Once registered through the target, a direct RegisterDragDrop on the same window is
        // refused.
        ASSERT_TRUE(target.RegisterDropTarget(window));
        EXPECT_EQ(target.DropWindow(), window);
        EXPECT_EQ(::RegisterDragDrop(window, &target), DRAGDROP_E_ALREADYREGISTERED);
        // After the revoke, no helper is held and the window can be registered directly again.
        target.RevokeDropTarget();
        EXPECT_FALSE(target.HasDropTargetHelper());
        EXPECT_EQ(::RegisterDragDrop(window, &target), S_OK);
        ::RevokeDragDrop(window);
        // Registered again so that the target's destructor, at the end of the block, has something
        // to revoke.
        ASSERT_TRUE(target.RegisterDropTarget(window));
    }
    // The destructor revoked the registration.
    TestTarget other;
    // Succeeding here shows the window was no longer registered.
    EXPECT_EQ(::RegisterDragDrop(window, &other), S_OK);
    ::RevokeDragDrop(window);
    ::DestroyWindow(window);
}
