// The accessible tree of a window that draws its own lists, read as a screen reader reads
// it: in process through AccessibleObjectFromWindow, and from a separate program.

#include "AccessibleReaderRun.h"
#include "WindowTestSupport.h"

#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/ListPaneAccessible.h"
#include "toolkit/Handles.h"

#include <gtest/gtest.h>

#include <oleacc.h>
#include <wrl/client.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace FormsTest;
using Microsoft::WRL::ComPtr;

namespace {

// One list as the fake presents it: its name, its area in client coordinates, and its entry names
// in order.
struct FakeList
{
    std::wstring Name;
    RECT Client;
    std::vector<std::wstring> Entries;
};

// Two lists side by side; entries are 40 x 30 cells in a row. Bounds are asked in client
// coordinates and answered on the screen, as the panel does.
class FakeSource : public Forms::IListPaneSource
{
public:
    explicit FakeSource(HWND window)
        : mWindow(window)
    {}

    std::wstring PaneName() override { return L"Shortcuts"; }
    int ListCount() override { return static_cast<int>(Lists.size()); }
    // The list's bounds are mapped to the screen. The third field is empty, while entries give
    // "Open", the default action the tests read back.
    Forms::AccessibleEntry List(int list) override
    {
        return Forms::AccessibleEntry{At(list).Name, Screen(At(list).Client), L""};
    }
    int EntryCount(int list) override { return static_cast<int>(At(list).Entries.size()); }
    // Cell j spans x from left + 40j to left + 40(j + 1) and is 30 tall. For list 0, entry 1 this
    // gives {50, 10, 90, 40}, the cell the location test expects. With Throwing set, every call
    // throws, so the host sees a source that fails.
    Forms::AccessibleEntry Entry(int list, int entry) override
    {
        if (Throwing)
            throw std::runtime_error("the list went away");
        const RECT& area = At(list).Client;
        const RECT cell{area.left + 40 * entry, area.top, area.left + 40 * (entry + 1), area.top + 30};
        // at() throws std::out_of_range for an entry index past the end.
        return Forms::AccessibleEntry{At(list).Entries.at(static_cast<std::size_t>(entry)), Screen(cell),
                                      L"Open"};
    }
    // Records each request and always reports success, so a test can check exactly which entries
    // were opened.
    bool DoDefaultAction(int list, int entry) override
    {
        Launched.emplace_back(list, entry);
        return true;
    }
    std::optional<Forms::AccessibleFocus> Focus() override { return CurrentFocus; }

    // MapWindowPoints with two points converts both corners from client to screen coordinates.
    RECT Screen(RECT r) const
    {
        ::MapWindowPoints(mWindow, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // List 0 has three 40-wide cells in an area 120 wide, which they fill exactly. List 1 has two
    // cells in an area 80 wide. The two areas are separated by a gap from x 130 to 150.
    std::vector<FakeList> Lists{{L"Group 1", RECT{10, 10, 130, 60}, {L"Alpha", L"Beta", L"Gamma"}},
                                {L"组 2", RECT{150, 10, 230, 60}, {L"记事本", L"Delta"}}};
    std::optional<Forms::AccessibleFocus> CurrentFocus;
    std::vector<std::pair<int, int>> Launched;
    bool Throwing = false;

private:
    // at() makes a bad list index throw instead of reading past the vector.
    const FakeList& At(int list) const { return Lists.at(static_cast<std::size_t>(list)); }
    HWND mWindow;
};

// A VT_I4 child id. CHILDID_SELF (0) means the object itself, and children are numbered from 1.
VARIANT Child(LONG id)
{
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::wstring Name(IAccessible* object, LONG id)
{
    BSTR text = nullptr;
    if (object->get_accName(Child(id), &text) != S_OK || text == nullptr)
        return L"<none>";
    std::wstring out(text);
    ::SysFreeString(text);
    return out;
}

// -1 when the call fails or the answer is not VT_I4; State below does the same.
LONG Role(IAccessible* object, LONG id)
{
    VARIANT v;
    ::VariantInit(&v);
    return SUCCEEDED(object->get_accRole(Child(id), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

LONG State(IAccessible* object, LONG id)
{
    VARIANT v;
    ::VariantInit(&v);
    return SUCCEEDED(object->get_accState(Child(id), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

// SetUp creates the form first, because both the source and the host need its handle. The
// WM_GETOBJECT hook passes requests to the host while it exists. Once mHost is reset the hook
// returns false, leaving the message to default handling.
class AccessibleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Forms::Application::Instance().Initialize();
        mForm = std::make_unique<TestForm>(60, 80, 300, 120);
        mForm->Show();
        mSource = std::make_unique<FakeSource>(mForm->Handle());
        mHost = std::make_unique<Forms::ListPaneAccessibleHost>(mForm->Handle(), *mSource);
        mForm->HookMessage(WM_GETOBJECT, [this](Forms::Message& m) {
            if (!mHost)
                return false;
            const std::optional<LRESULT> answer = mHost->GetObject(m.WParam, m.LParam);
            if (answer)
                m.Result = *answer;
            return answer.has_value();
        });
    }
    // The host is released before the form whose handle it was built with.
    void TearDown() override
    {
        mHost.reset();
        mForm.reset();
        PumpFor(20);
    }

    // AccessibleObjectFromWindow with OBJID_CLIENT sends WM_GETOBJECT to the form, which the hook
    // from SetUp answers through the host.
    ComPtr<IAccessible> Pane()
    {
        ComPtr<IAccessible> pane;
        EXPECT_EQ(S_OK, ::AccessibleObjectFromWindow(mForm->Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                                     __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(pane.GetAddressOf())));
        return pane;
    }
    // Lists are children of the pane with ids index + 1, because id 0 is the pane itself.
    static ComPtr<IAccessible> ListOf(IAccessible* pane, LONG index)
    {
        ComPtr<IDispatch> dispatch;
        ComPtr<IAccessible> list;
        EXPECT_EQ(S_OK, pane->get_accChild(Child(index + 1), dispatch.GetAddressOf()));
        if (dispatch)
            dispatch.As(&list);
        return list;
    }

    std::unique_ptr<TestForm> mForm;
    std::unique_ptr<FakeSource> mSource;
    std::unique_ptr<Forms::ListPaneAccessibleHost> mHost;
};

TEST_F(AccessibleTest, ThePaneListsEveryListAndEveryEntryByName)
{
    ComPtr<IAccessible> pane = Pane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(L"Shortcuts", Name(pane.Get(), CHILDID_SELF));
    EXPECT_EQ(ROLE_SYSTEM_PANE, Role(pane.Get(), CHILDID_SELF));
    long lists = 0;
    ASSERT_EQ(S_OK, pane->get_accChildCount(&lists));
    ASSERT_EQ(2, lists);

    for (LONG i = 0; i < lists; ++i) {
        const FakeList& expected = mSource->Lists[static_cast<std::size_t>(i)];
        ComPtr<IAccessible> list = ListOf(pane.Get(), i);
        ASSERT_TRUE(list) << i;
        EXPECT_EQ(expected.Name, Name(list.Get(), CHILDID_SELF));
        EXPECT_EQ(ROLE_SYSTEM_LIST, Role(list.Get(), CHILDID_SELF));
        long entries = 0;
        ASSERT_EQ(S_OK, list->get_accChildCount(&entries));
        ASSERT_EQ(static_cast<long>(expected.Entries.size()), entries);
        for (LONG j = 0; j < entries; ++j) {
            EXPECT_EQ(expected.Entries[static_cast<std::size_t>(j)], Name(list.Get(), j + 1));
            EXPECT_EQ(ROLE_SYSTEM_LISTITEM, Role(list.Get(), j + 1));
            BSTR action = nullptr;
            ASSERT_EQ(S_OK, list->get_accDefaultAction(Child(j + 1), &action));
            EXPECT_STREQ(L"Open", action);
            ::SysFreeString(action);
        }
        // Entries are simple elements; an id past the end is refused.
        IDispatch* none = reinterpret_cast<IDispatch*>(1);
        // Entries are not objects of their own, so asking for one as a child gives S_FALSE and
        // null.
        EXPECT_EQ(S_FALSE, list->get_accChild(Child(1), &none));
        EXPECT_EQ(nullptr, none);
        // Child id 4 of a three-entry list is past the end.
        EXPECT_EQ(E_INVALIDARG, list->get_accChild(Child(entries + 1), &none));
        EXPECT_EQ(L"<none>", Name(list.Get(), entries + 1));
    }
}

TEST_F(AccessibleTest, LocationsHitTestsAndNavigationAgreeWithTheDrawnCells)
{
    ComPtr<IAccessible> pane = Pane();
    ComPtr<IAccessible> list = ListOf(pane.Get(), 0);
    ASSERT_TRUE(list);
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(S_OK, list->accLocation(&left, &top, &width, &height, Child(2)));
    // Beta is entry 1 (child id 2). Its cell in client coordinates is {50, 10, 90, 40}, so it is
    // 40 x 30.
    const RECT beta = mSource->Screen(RECT{50, 10, 90, 40});
    EXPECT_EQ(beta.left, left);
    EXPECT_EQ(beta.top, top);
    EXPECT_EQ(40, width);
    EXPECT_EQ(30, height);

    VARIANT hit;
    ASSERT_EQ(S_OK, list->accHitTest(beta.left + 5, beta.top + 5, &hit));
    EXPECT_EQ(VT_I4, hit.vt);
    EXPECT_EQ(2, hit.lVal);
    // Over the second list, the pane answers with that list's object.
    const RECT second = mSource->Screen(RECT{150, 10, 230, 60});
    ASSERT_EQ(S_OK, pane->accHitTest(second.left + 3, second.top + 3, &hit));
    ASSERT_EQ(VT_DISPATCH, hit.vt);
    ComPtr<IAccessible> hitList;
    ASSERT_TRUE(SUCCEEDED(hit.pdispVal->QueryInterface(IID_PPV_ARGS(&hitList))));
    ::VariantClear(&hit);
    EXPECT_EQ(L"组 2", Name(hitList.Get(), CHILDID_SELF));
    // Empty client space is the pane itself; off the window nothing.
    const RECT gap = mSource->Screen(RECT{135, 90, 140, 95});
    ASSERT_EQ(S_OK, pane->accHitTest(gap.left, gap.top, &hit));
    EXPECT_EQ(VT_I4, hit.vt);
    EXPECT_EQ(CHILDID_SELF, hit.lVal);
    // Screen point (5, 5) lies off the window.
    EXPECT_EQ(S_FALSE, pane->accHitTest(5, 5, &hit));

    VARIANT next;
    // Navigation uses child ids: the next of 2 is 3, 3 is the last of three, and the first child
    // is 1.
    ASSERT_EQ(S_OK, list->accNavigate(NAVDIR_NEXT, Child(2), &next));
    EXPECT_EQ(3, next.lVal);
    EXPECT_EQ(S_FALSE, list->accNavigate(NAVDIR_NEXT, Child(3), &next));
    ASSERT_EQ(S_OK, list->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &next));
    EXPECT_EQ(1, next.lVal);
}

// Focus and selection are expected only while the form holds the keyboard focus, so the test takes
// it and checks that it has it before reading any state.
TEST_F(AccessibleTest, FocusAndSelectionFollowTheSourceWhileTheWindowHasTheKeyboard)
{
    ::SetForegroundWindow(mForm->Handle());
    ::SetFocus(mForm->Handle());
    PumpFor(30);
    ASSERT_EQ(mForm->Handle(), ::GetFocus());
    ComPtr<IAccessible> pane = Pane();
    ComPtr<IAccessible> second = ListOf(pane.Get(), 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(0, State(second.Get(), 2) & STATE_SYSTEM_FOCUSED);

    // AccessibleFocus{1, 1} is list 1, entry 1, which is child id 2 of the second list object.
    mSource->CurrentFocus = Forms::AccessibleFocus{1, 1};
    mHost->NotifyFocus(*mSource->CurrentFocus);
    EXPECT_EQ(STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED,
              State(second.Get(), 2) & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED));
    EXPECT_EQ(0, State(second.Get(), 1) & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    ASSERT_EQ(S_OK, second->get_accFocus(&focus));
    EXPECT_EQ(2, focus.lVal);
    ASSERT_EQ(S_OK, second->get_accSelection(&focus));
    EXPECT_EQ(2, focus.lVal);
    // The pane points at the focused list's object.
    ASSERT_EQ(S_OK, pane->get_accFocus(&focus));
    ASSERT_EQ(VT_DISPATCH, focus.vt);
    ComPtr<IAccessible> focusedList;
    ASSERT_TRUE(SUCCEEDED(focus.pdispVal->QueryInterface(IID_PPV_ARGS(&focusedList))));
    ::VariantClear(&focus);
    EXPECT_EQ(L"组 2", Name(focusedList.Get(), CHILDID_SELF));
}

// Child 2 of list 1 reaches the source as (1, 1). Id 9 is out of range, and the list itself has no
// action, so exactly one launch is recorded.
TEST_F(AccessibleTest, TheDefaultActionRunsThroughTheSource)
{
    ComPtr<IAccessible> list = ListOf(Pane().Get(), 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(S_OK, list->accDoDefaultAction(Child(2)));
    EXPECT_EQ(E_INVALIDARG, list->accDoDefaultAction(Child(9)));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, list->accDoDefaultAction(Child(CHILDID_SELF)));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}}), mSource->Launched);
}

// An exception from the source is answered with E_FAIL. Once the host is gone, objects the test
// still holds answer CO_E_OBJNOTCONNECTED and no longer call the source.
TEST_F(AccessibleTest, ObjectsHeldAfterTheHostWentAnswerNotConnectedAndAFailingSourceGivesAnError)
{
    ComPtr<IAccessible> pane = Pane();
    ComPtr<IAccessible> list = ListOf(pane.Get(), 0);
    ASSERT_TRUE(list);

    mSource->Throwing = true;
    BSTR text = nullptr;
    EXPECT_EQ(E_FAIL, list->get_accName(Child(1), &text));
    mSource->Throwing = false;

    mHost.reset();
    long count = 0;
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, pane->get_accChildCount(&count));
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, list->get_accName(Child(1), &text));
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, list->accDoDefaultAction(Child(1)));
    EXPECT_TRUE(mSource->Launched.empty());
}

// The reader receives the form's handle followed by " --do 0 2", and the source then records a
// launch of list 0, entry 2 (Gamma). Its lines are tab-separated, and entries carry zero-based
// list and entry indices.
TEST_F(AccessibleTest, ASeparateProgramReadsTheTreeAndRunsADefaultAction)
{
    const std::string output = TestSupport::RunAccessibleReader(mForm->Handle(), L" --do 0 2");
    // Gamma is entry 2, whose cell in client coordinates is {90, 10, 130, 40}.
    const RECT gamma = mSource->Screen(RECT{90, 10, 130, 40});
    std::ostringstream expected;
    expected << "pane\tShortcuts\t" << ROLE_SYSTEM_PANE << "\t2\n";
    const std::string items[][2] = {{"0\t0", "Alpha"}, {"0\t1", "Beta"}, {"0\t2", "Gamma"}};
    for (const auto& item : items)
        EXPECT_NE(std::string::npos, output.find("item\t" + item[0] + "\t" + item[1] + "\t" +
                                                 std::to_string(ROLE_SYSTEM_LISTITEM)))
            << output;
    EXPECT_NE(std::string::npos, output.find(expected.str())) << output;
    EXPECT_NE(std::string::npos, output.find("list\t1\t\xE7\xBB\x84 2\t" + std::to_string(ROLE_SYSTEM_LIST)))
        << output;
    EXPECT_NE(std::string::npos, output.find("item\t1\t0\t\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC\t")) << output;
    // The reader prints an entry's location as left,top,width,height on the screen.
    EXPECT_NE(std::string::npos, output.find("\tOpen\t" + std::to_string(gamma.left) + "," +
                                             std::to_string(gamma.top) + ",40,30\n"))
        << output;
    // "do\tok" is the reader's report that its default action succeeded.
    EXPECT_NE(std::string::npos, output.find("do\tok")) << output;
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}}), mSource->Launched);
}

} // namespace
