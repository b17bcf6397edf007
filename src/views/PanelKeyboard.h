#pragma once
// Reaching shortcuts without the mouse: the order the groups are read in, the moves of
// the keyboard focus between groups and shortcuts, and the type-to-find filter over the
// shortcuts' names. Plain values and rectangles, free of windows and device contexts.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace PanelKeyboard {

// What the keyboard needs to know of one group as it is laid out.
struct GroupFacts
{
    RECT Rect{0, 0, 0, 0}; // as shown, panel coordinates
    int ItemCount = 0;
    int Columns = 1; // of the grid as laid out
};

// The groups' indexes in reading order: top to bottom, then left to right by their
// top-left corner; equal corners keep the list order.
std::vector<int> ReadingOrder(const std::vector<GroupFacts>& groups);

// Where the keyboard is: a group and one of its shortcuts, or the group itself (an empty
// group, or before the first arrow key).
struct Focus
{
    int Group = 0;
    std::optional<int> Item;
    bool operator==(const Focus& other) const { return Group == other.Group && Item == other.Item; }
    bool operator!=(const Focus& other) const { return !(*this == other); }
};

enum class Move
{
    NextGroup,     // Tab
    PreviousGroup, // Shift+Tab
    Left,
    Right,
    Up,
    Down,
    First, // Home
    Last   // End
};

// The focus after a key. Tab and Shift+Tab go round the groups in reading order and land
// on the group's first shortcut (the group itself when it has none); the arrows move in the
// group's grid and stop at its edges; without a current focus (nullopt) any key lands on
// the first group in reading order. Nullopt when there is no group.
std::optional<Focus> MoveFocus(const std::optional<Focus>& current, Move move,
                               const std::vector<GroupFacts>& groups);

// One shortcut as the filter sees it.
struct Candidate
{
    int Group = 0;
    int Item = 0;
    std::wstring Name; // the display name as shown
};

// The type-to-find filter: the typed text, the shortcuts whose names hold it and the one
// Enter would launch. Matches are kept in reading order (groups in ReadingOrder, then the
// shortcuts in list order).
class Filter
{
public:
    bool IsActive() const { return !mText.empty(); }
    const std::wstring& Text() const { return mText; }

    // Typing edits the text; each edit chooses the first match again.
    void Type(wchar_t c);
    void Backspace();
    void Clear();

    // Matches the candidates (in reading order) against the text. The highlighted match
    // stays when it still matches after a refresh (a repaint, a group moved), otherwise
    // the first match is highlighted.
    void Refresh(const std::vector<Candidate>& candidates);
    bool IsMatch(int group, int item) const;
    std::size_t MatchCount() const { return mMatches.size(); }
    std::optional<Focus> Highlighted() const;
    // The arrow keys: the next or previous match in reading order, stopping at the ends.
    void Next();
    void Previous();

private:
    void Rematch();

    std::wstring mText;
    std::wstring mKey;
    std::vector<Candidate> mCandidates;
    std::vector<std::wstring> mCandidateKeys;
    std::vector<Candidate> mMatches;
    std::size_t mHighlight = 0;
    bool mKeepHighlight = false;
};

// The candidates of every group in reading order, from the groups' names lists.
std::vector<Candidate> CandidatesInReadingOrder(const std::vector<GroupFacts>& groups,
                                                const std::vector<std::vector<std::wstring>>& names);

} // namespace PanelKeyboard
