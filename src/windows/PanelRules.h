#pragma once
// The panel window's rules that need no window: which background picture to load, where
// each piece of a group's frame goes, which group-menu items are checked, the pointer
// thresholds and the name of a drop's temporary link. The panel window reads these
// numbers for painting and hit testing, and tests check them with plain rectangles.

#include "views/GroupGeometry.h"

#include <windows.h>

#include <boost/function.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

struct LinkGroupSettings;

namespace PanelRules {

// Background pictures: Back.bmp for number 0, Back1.bmp to Back20.bmp for 1 to 20.
inline constexpr int kBackgroundCount = 21;
std::wstring BackgroundFileName(int number);

// The number of the picture to load: the search starts after the last one used (a stored
// index above 20 starts at Back.bmp), wraps round and tries the last one used last. `load`
// is asked for each candidate file name in turn and answers whether that picture is now
// loaded. Nothing when no candidate loads.
std::optional<int> ChooseBackground(int lastIndex,
                                    const boost::function<bool(const std::wstring& fileName)>& load);

// Group backgrounds.
inline constexpr int kGroupBackgroundCount = 7;
// A stored background index mapped into 0..6 by a true modulo, so -1 gives 6.
int GroupBackgroundIndex(int storedIndex);

// The ten frame images in the order they are loaded.
enum FrameImage
{
    FrameTopLeft,
    FrameTopRight,
    FrameLeft,
    FrameRight,
    FrameTop,
    FrameBottom,
    FrameBottomLeft,
    FrameBottomRight,
    FrameReflection,
    FrameDarkBand,
    kFrameImageCount
};
using FrameSizes = std::array<SIZE, kFrameImageCount>;
// The sizes of the shipped images.
FrameSizes ShippedFrameSizes();

struct DecorationPiece
{
    FrameImage Image;
    RECT Rect;
};

// Where each frame image is stretched around the rectangle r, in drawing order: the
// reflection first (only when it is enabled), then the top, left, right and bottom edges,
// then the top-left, top-right, bottom-left and bottom-right corners.
std::vector<DecorationPiece> DecorationPlan(const RECT& r, const FrameSizes& sizes, bool withReflection);

// The rectangle of one piece (also of the reflection, whether it is drawn or not).
RECT DecorationRect(const RECT& r, const FrameSizes& sizes, FrameImage image);

// The darkened band behind the top row of buttons and labels.
inline constexpr int kTopBandHeight = 28;
// The part of the band that lies in the clip rectangle; nothing when they do not meet.
std::optional<RECT> TopBandPart(int clientWidth, const RECT& clipRect);

// Which items of the group menu are checked for a group's settings.
struct GroupMenuChecks
{
    bool Large = false;
    bool LargeWithText = false;
    bool Small = false;
    // Tag of the one checked background item: the background the group shows.
    int Background = 0;
};
GroupMenuChecks GroupMenuChecksFor(const LinkGroupSettings& settings);

// (IsLarge, IsTitleVisible) that an icon-style item sets.
struct IconStylePair
{
    bool IsLarge;
    bool IsTitleVisible;
};
IconStylePair IconStyleSettings(GroupGeometry::IconStyle style);

// A new group is placed this far right and down of the previous one.
inline constexpr int kCascadeStep = 20;

// A press becomes a drag once the pointer is more than 4 pixels away in x or in y.
inline constexpr int kDragThreshold = 4;
bool IsDragStart(POINT press, POINT point);
// A release within 1 pixel of the press, in both directions, is a click on the panel.
inline constexpr int kClickTolerance = 1;
bool IsClickAtPress(POINT press, POINT point);

} // namespace PanelRules
