#include "views/PanelKeyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using PanelKeyboard::Candidate;
using PanelKeyboard::Filter;
using PanelKeyboard::Focus;
using PanelKeyboard::GroupFacts;
using PanelKeyboard::Move;

namespace {

// Listed out of reading order on purpose: group 0 is lower right, group 1 top left,
// group 2 top right (same top as 1), group 3 an empty group at the bottom.
const std::vector<GroupFacts> kGroups = {
    {RECT{400, 300, 700, 450}, 7, 3}, // 3 columns: rows 0-2, 3-5, 6
    {RECT{20, 40, 300, 200}, 2, 5},
    {RECT{400, 40, 600, 200}, 4, 4},
    {RECT{20, 500, 300, 560}, 0, 5},
};

TEST(PanelKeyboard, GroupsAreReadTopToBottomThenLeftToRight)
{
    EXPECT_EQ((std::vector<int>{1, 2, 0, 3}), PanelKeyboard::ReadingOrder(kGroups));
    // Equal corners keep the list order.
    const std::vector<GroupFacts> same = {{RECT{0, 0, 10, 10}, 1, 1}, {RECT{0, 0, 20, 20}, 1, 1}};
    EXPECT_EQ((std::vector<int>{0, 1}), PanelKeyboard::ReadingOrder(same));
}

struct MoveCase
{
    std::optional<Focus> from;
    Move move;
    std::optional<Focus> to;
};

TEST(PanelKeyboard, KeysMoveTheFocusThroughGroupsAndGrids)
{
    const MoveCase cases[] = {
        // No focus yet: the first group in reading order, its first shortcut.
        {std::nullopt, Move::Right, Focus{1, 0}},
        {Focus{9, 0}, Move::Down, Focus{1, 0}}, // a group that went away
        // Tab and Shift+Tab go round in reading order; an empty group takes the focus itself.
        {Focus{1, 1}, Move::NextGroup, Focus{2, 0}},
        {Focus{2, 3}, Move::NextGroup, Focus{0, 0}},
        {Focus{0, 4}, Move::NextGroup, Focus{3, std::nullopt}},
        {Focus{3, std::nullopt}, Move::NextGroup, Focus{1, 0}},
        {Focus{1, 0}, Move::PreviousGroup, Focus{3, std::nullopt}},
        // Arrows in a 3-column grid of 7: stop at the edges, Down into the short row.
        {Focus{0, 4}, Move::Left, Focus{0, 3}},
        {Focus{0, 3}, Move::Left, Focus{0, 3}},
        {Focus{0, 4}, Move::Right, Focus{0, 5}},
        {Focus{0, 5}, Move::Right, Focus{0, 5}},
        {Focus{0, 6}, Move::Right, Focus{0, 6}},
        {Focus{0, 4}, Move::Up, Focus{0, 1}},
        {Focus{0, 1}, Move::Up, Focus{0, 1}},
        {Focus{0, 1}, Move::Down, Focus{0, 4}},
        {Focus{0, 5}, Move::Down, Focus{0, 6}},
        {Focus{0, 6}, Move::Down, Focus{0, 6}},
        {Focus{0, 5}, Move::First, Focus{0, 0}},
        {Focus{0, 1}, Move::Last, Focus{0, 6}},
        // On the group itself or on an item that is gone: arrows start at the first item.
        {Focus{2, std::nullopt}, Move::Down, Focus{2, 0}},
        {Focus{2, 9}, Move::Right, Focus{2, 0}},
        {Focus{3, std::nullopt}, Move::Right, Focus{3, std::nullopt}},
    };
    for (const MoveCase& c : cases) {
        const std::optional<Focus> to = PanelKeyboard::MoveFocus(c.from, c.move, kGroups);
        ASSERT_TRUE(to.has_value());
        EXPECT_EQ(c.to->Group, to->Group) << "move " << static_cast<int>(c.move);
        EXPECT_EQ(c.to->Item, to->Item)
            << "move " << static_cast<int>(c.move) << " from group " << (c.from ? c.from->Group : -1);
    }
    EXPECT_FALSE(PanelKeyboard::MoveFocus(Focus{0, 0}, Move::Right, {}).has_value());
}

std::vector<Candidate> Candidates()
{
    return PanelKeyboard::CandidatesInReadingOrder(
        kGroups, {{L"Notepad", L"Paint", L"Calculator", L"Café", L"Notes", L"Zip", L"Terminal"},
                  {L"Note Finder", L"Browser"},
                  {L"记事本", L"Mail", L"Calendar", L"Clock"},
                  {}});
}

TEST(PanelKeyboard, TheFilterHighlightsTheFirstMatchInReadingOrderAndArrowsWalkTheMatches)
{
    Filter filter;
    filter.Refresh(Candidates());
    EXPECT_FALSE(filter.IsActive());
    EXPECT_FALSE(filter.Highlighted().has_value());

    for (wchar_t c : std::wstring(L"NOT"))
        filter.Type(c);
    EXPECT_EQ(L"NOT", filter.Text());
    ASSERT_EQ(3u, filter.MatchCount());
    // Group 1 is read first: its "Note Finder" comes before group 0's "Notepad" and "Notes".
    EXPECT_EQ((Focus{1, 0}), *filter.Highlighted());
    EXPECT_TRUE(filter.IsMatch(0, 4));
    EXPECT_FALSE(filter.IsMatch(0, 1));
    filter.Previous();
    EXPECT_EQ((Focus{1, 0}), *filter.Highlighted());
    filter.Next();
    EXPECT_EQ((Focus{0, 0}), *filter.Highlighted());
    filter.Next();
    filter.Next();
    EXPECT_EQ((Focus{0, 4}), *filter.Highlighted()) << "stops at the last match";

    // A refresh (a repaint, a group moved) keeps the highlighted match.
    filter.Refresh(Candidates());
    EXPECT_EQ((Focus{0, 4}), *filter.Highlighted());
    // Typing on chooses the first match again; Backspace widens.
    filter.Type(L'e');
    filter.Type(L's');
    ASSERT_EQ(1u, filter.MatchCount());
    EXPECT_EQ((Focus{0, 4}), *filter.Highlighted());
    filter.Type(L'x');
    EXPECT_EQ(0u, filter.MatchCount());
    EXPECT_FALSE(filter.Highlighted().has_value());
    filter.Backspace();
    filter.Backspace();
    filter.Backspace();
    EXPECT_EQ(L"NOT", filter.Text());
    EXPECT_EQ(3u, filter.MatchCount());
    filter.Clear();
    EXPECT_FALSE(filter.IsActive());
    EXPECT_EQ(0u, filter.MatchCount());
}

TEST(PanelKeyboard, TheFilterIgnoresCaseAccentsAndControlKeysInAnyScript)
{
    struct Case
    {
        std::wstring typed;
        std::optional<Focus> first;
        std::size_t matches;
    };
    const Case cases[] = {
        {L"CAFE", Focus{0, 3}, 1},
        {L"事", Focus{2, 0}, 1},
        // Group 2 (top right) is read before group 0 (lower right): Calendar before Calculator.
        {L"cal", Focus{2, 2}, 2},
        {L"\r\x1b\t", std::nullopt, 0}, // Enter, Escape, Tab type nothing
        {L"qq", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Filter filter;
        filter.Refresh(Candidates());
        for (wchar_t ch : c.typed)
            filter.Type(ch);
        EXPECT_EQ(c.matches, filter.MatchCount()) << testing::PrintToString(c.typed);
        EXPECT_EQ(c.first.has_value(), filter.Highlighted().has_value());
        if (c.first && filter.Highlighted()) {
            EXPECT_EQ(*c.first, *filter.Highlighted()) << testing::PrintToString(c.typed);
        }
    }
}

TEST(PanelKeyboard, BackspaceTakesASurrogatePairAsOneCharacter)
{
    Filter filter;
    filter.Type(L'a');
    filter.Type(static_cast<wchar_t>(0xD83D)); // an emoji's two halves
    filter.Type(static_cast<wchar_t>(0xDE00));
    filter.Backspace();
    EXPECT_EQ(L"a", filter.Text());
}

} // namespace

namespace {

TEST(PanelKeyboard, ARefreshFoldsRenamedAndNewNamesAndForgetsGoneOnes)
{
    Filter filter;
    filter.Refresh({{0, 0, L"Notepad"}, {0, 1, L"Paint"}});
    for (wchar_t c : std::wstring(L"pad"))
        filter.Type(c);
    ASSERT_EQ(1u, filter.MatchCount());
    // Paint renamed to Wordpad, Notepad gone, a new Café Pad at the end.
    filter.Refresh({{0, 0, L"Wordpad"}, {1, 0, L"Café Pad"}});
    EXPECT_EQ(2u, filter.MatchCount());
    EXPECT_TRUE(filter.IsMatch(0, 0));
    EXPECT_TRUE(filter.IsMatch(1, 0));
    filter.Refresh({{0, 0, L"Paint"}});
    EXPECT_EQ(0u, filter.MatchCount());
}

} // namespace
