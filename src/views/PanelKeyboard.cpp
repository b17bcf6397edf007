/*
 * Computes the panel's keyboard behaviour from plain group facts. ReadingOrder sorts the group
 * indexes by their top-left corners, and both MoveFocus and CandidatesInReadingOrder walk the
 * groups in that order, so Tab order and filter matches agree. Filter keeps the typed text, its
 * folded search key, the candidates with one cached key each, and the matches found among them.
 * Type, Backspace and Refresh all end in Rematch, which rebuilds the matches and the highlight.
 * Type and Backspace search only the candidates already held, so Refresh must have supplied them
 * first.
 */
#include "views/PanelKeyboard.h"

#include "forms/SearchText.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace PanelKeyboard {

std::vector<int> ReadingOrder(const std::vector<GroupFacts>& groups)
{
    // Starting from 0..n-1 and sorting stably keeps the list order for groups whose top-left
    // corners are equal.
    std::vector<int> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&groups](int a, int b) {
        const RECT& ra = groups[static_cast<std::size_t>(a)].Rect;
        const RECT& rb = groups[static_cast<std::size_t>(b)].Rect;
        // Top decides first and left only breaks ties, so a group at (300, 10) comes before one at
        // (0, 20).
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return order;
}

namespace {

Focus LandOn(int group, const std::vector<GroupFacts>& groups)
{
    // Lands on the group's first shortcut, or on the group itself when it has none.
    Focus focus{group, std::nullopt};
    if (groups[static_cast<std::size_t>(group)].ItemCount > 0)
        focus.Item = 0;
    return focus;
}

} // namespace

std::optional<Focus> MoveFocus(const std::optional<Focus>& current, Move move,
                               const std::vector<GroupFacts>& groups)
{
    if (groups.empty())
        return std::nullopt;
    const std::vector<int> order = ReadingOrder(groups);
    // A missing focus, or a group index out of range because the groups changed, starts over at
    // the first group in reading order.
    const bool known = current && current->Group >= 0 && current->Group < static_cast<int>(groups.size());
    if (!known)
        return LandOn(order.front(), groups);

    const GroupFacts& group = groups[static_cast<std::size_t>(current->Group)];
    const int count = group.ItemCount;
    if (move == Move::NextGroup || move == Move::PreviousGroup) {
        const auto at = std::find(order.begin(), order.end(), current->Group) - order.begin();
        const int size = static_cast<int>(order.size());
        // Previous steps forward by size - 1, which modulo size is one step back without going
        // negative: with 3 groups, position 0 reaches (0 + 2) % 3 = 2.
        const int step = move == Move::NextGroup ? 1 : size - 1;
        return LandOn(order[static_cast<std::size_t>((at + step) % size)], groups);
    }
    // Arrows and Home/End in a group without shortcuts keep the focus on the group.
    if (count == 0)
        return Focus{current->Group, std::nullopt};

    // A focus on the group itself (or on an item that went away) starts from the first item.
    const int item = current->Item && *current->Item < count ? *current->Item : -1;
    // From the group itself, End lands on the last item and every other key on the first.
    if (item < 0)
        return Focus{current->Group, move == Move::Last ? count - 1 : 0};
    // At least one column, so the divisions and remainders below never divide by zero.
    const int columns = std::max(1, group.Columns);
    int next = item;
    switch (move) {
    case Move::Left:
        next = item % columns > 0 ? item - 1 : item;
        break;
    case Move::Right:
        // Right stops at the last column, and also at the last item of a short row.
        next = item % columns < columns - 1 && item + 1 < count ? item + 1 : item;
        break;
    case Move::Up:
        next = item >= columns ? item - columns : item;
        break;
    // Down moves only when a row lies below. With 3 columns and 7 items, item 4 in row 1 goes to
    // min(7, 6) = 6 in the one-item last row; with 6 items it stays, because row 1 is the last
    // row.
    case Move::Down:
        // Into a shorter last row: the last item.
        if (item / columns < (count - 1) / columns)
            next = std::min(item + columns, count - 1);
        break;
    case Move::First:
        next = 0;
        break;
    case Move::Last:
        next = count - 1;
        break;
    default:
        break;
    }
    return Focus{current->Group, next};
}

std::vector<Candidate> CandidatesInReadingOrder(const std::vector<GroupFacts>& groups,
                                                const std::vector<std::vector<std::wstring>>& names)
{
    std::vector<Candidate> candidates;
    for (int group : ReadingOrder(groups)) {
        // A group without a names list adds no candidates.
        if (static_cast<std::size_t>(group) >= names.size())
            continue;
        const std::vector<std::wstring>& list = names[static_cast<std::size_t>(group)];
        for (std::size_t item = 0; item < list.size(); ++item)
            candidates.push_back(Candidate{group, static_cast<int>(item), list[item]});
    }
    return candidates;
}

void Filter::Type(wchar_t c)
{
    // Control characters (Enter, Escape, Tab, Backspace) are keys, not text.
    if (c < L' ' || c == 0x7F)
        return;
    // Each typed character folds the whole text into a new key and drops the kept highlight, so
    // Rematch highlights the first match.
    mText.push_back(c);
    mKey = Forms::SearchKey(mText);
    mKeepHighlight = false;
    Rematch();
}

void Filter::Backspace()
{
    if (mText.empty())
        return;
    // A surrogate pair goes as one character.
    mText.pop_back();
    if (!mText.empty() && IS_HIGH_SURROGATE(mText.back()))
        mText.pop_back();
    mKey = Forms::SearchKey(mText);
    mKeepHighlight = false;
    Rematch();
}

void Filter::Clear()
{
    mText.clear();
    mKey.clear();
    mMatches.clear();
    mHighlight = 0;
}

void Filter::Refresh(const std::vector<Candidate>& candidates)
{
    // The panel refreshes before every paint while a filter is active: a name seen last
    // time keeps its key, so only new or renamed shortcuts are folded again.
    std::unordered_map<std::wstring, std::wstring> known;
    // The old keys are moved into a map by name. Of equal names, the first one's key is kept, and
    // that key then serves every shortcut sharing the name.
    known.reserve(mCandidates.size());
    for (std::size_t i = 0; i < mCandidates.size() && i < mCandidateKeys.size(); ++i)
        known.emplace(mCandidates[i].Name, std::move(mCandidateKeys[i]));
    mCandidates = candidates;
    mCandidateKeys.clear();
    mCandidateKeys.reserve(candidates.size());
    for (const Candidate& c : candidates) {
        const auto found = known.find(c.Name);
        mCandidateKeys.push_back(found != known.end() ? found->second : Forms::SearchKey(c.Name));
    }
    // Unlike a typed edit, a refresh keeps the highlighted shortcut when it still matches.
    mKeepHighlight = true;
    Rematch();
}

void Filter::Rematch()
{
    // The highlight is read before the matches are cleared. It is compared by group and item
    // rather than by position, since the match list may have shifted.
    const std::optional<Focus> before = mKeepHighlight ? Highlighted() : std::nullopt;
    mMatches.clear();
    mHighlight = 0;
    // Empty text leaves no matches and the highlight at 0.
    if (mText.empty())
        return;
    for (std::size_t i = 0; i < mCandidates.size(); ++i) {
        if (Forms::SearchKeyContains(mCandidateKeys[i], mKey))
            mMatches.push_back(mCandidates[i]);
    }
    if (before) {
        // Finds the old highlight's new position; when it no longer matches, the first match stays
        // highlighted.
        for (std::size_t i = 0; i < mMatches.size(); ++i) {
            if (mMatches[i].Group == before->Group && mMatches[i].Item == before->Item)
                mHighlight = i;
        }
    }
}

bool Filter::IsMatch(int group, int item) const
{
    return std::any_of(mMatches.begin(), mMatches.end(),
                       [&](const Candidate& c) { return c.Group == group && c.Item == item; });
}

std::optional<Focus> Filter::Highlighted() const
{
    if (mMatches.empty())
        return std::nullopt;
    // mHighlight stays inside mMatches: Rematch resets it to 0 or to a found index, and Next and
    // Previous stop at the ends.
    return Focus{mMatches[mHighlight].Group, mMatches[mHighlight].Item};
}

void Filter::Next()
{
    if (mHighlight + 1 < mMatches.size())
        ++mHighlight;
}

void Filter::Previous()
{
    if (mHighlight > 0)
        --mHighlight;
}

} // namespace PanelKeyboard
