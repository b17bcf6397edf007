/*
 * Checks that view operations write paired enter and exit trace lines. StringAppender collects log
 * text in a wide string stream, and the ViewTrace fixture keeps it registered at debug level for
 * one test. The test drives a set of panel calls chosen to reach each traced function, then
 * searches the collected text for each function's markers.
 */
#include "DibSurface.h"
#include "ViewTestSupport.h"

#include "toolkit/Log.h"

#include <algorithm>
#include <optional>
#include <sstream>

using namespace Orvel::Common::Logging;

namespace {

class StringAppender : public IAppender
{
public:
    std::wostream& GetStream() override { return mStream; }
    std::wostringstream mStream;
};

} // namespace

class ViewTrace : public ViewTest::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The ScopedAppender built on mAppender stays alive from here until TearDown resets it, so
        // every trace written during the test lands in mStream.
        mRegistration.emplace(mAppender);
        GetLogContext().SetLevel(LevelDebug);
    }
    void TearDown() override
    {
        // Ends the appender's registration first, then puts the level back to info, so later tests
        // do not run at debug level.
        mRegistration.reset();
        GetLogContext().SetLevel(LevelInfo);
        ViewFixture::TearDown();
    }
    StringAppender mAppender;
    std::optional<ScopedAppender> mRegistration;
};

TEST_F(ViewTrace, PaintingLayoutDropsMenusAndHitTestsAreTraced)
{
    DibSurface surface(800, 600);
    mPanel.SetRect(RECT{0, 0, 800, 600});
    mPanel.Paint(surface.dc(), RECT{0, 0, 800, 600}); // no group yet: the hint
    LinkGroupModel* g = AddGroup(L"g", 100, 50, 5, true, false, {L"A"});
    AddView(g); // lays the panel out
    mPanel.Paint(surface.dc(), RECT{0, 0, 800, 600});
    // (900, 700) lies outside the 800 x 600 panel. The next call lands on item A and needs a hit
    // test.
    mPanel.ShowContextMenu(900, 700);
    mPanel.ShowContextMenu(150, 100); // on item A: a hit test
    mPanel.DropLink(MakeLooseLink(L"Dropped"), POINT{900, 700});

    const std::wstring log = mAppender.mStream.str();
    for (const wchar_t* name :
         {L"TilebayView::PaintOnDc", L"TilebayView::PaintWhenNoGroupFound", L"TilebayView::UpdateLayout",
          L"TilebayView::DropLink", L"TilebayView::ShowContextMenu", L"LinkGroupView::PaintOnDc",
          L"LinkGroupView::PaintContents", L"LinkGroupView::GetLinkIndexByPos"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        // A function counts as traced only if both its "() # EnterFunc" and its "() # ExitFunc"
        // lines occur somewhere in the text.
        EXPECT_NE(log.find(std::wstring(name) + L"() # EnterFunc"), std::wstring::npos);
        EXPECT_NE(log.find(std::wstring(name) + L"() # ExitFunc"), std::wstring::npos);
    }
}
