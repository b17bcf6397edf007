#pragma once
// The application's table of typed configuration items. The user settings read and
// write every item in Settings.ini after their own keys; the panel window reads and
// writes the background image index directly.

#include "toolkit/ConfigItem.h"

#include <string>
#include <vector>

class ConfigItems
{
public:
    ConfigItems();
    // The item list and the bound converters point into this object.
    ConfigItems(const ConfigItems&) = delete;
    ConfigItems& operator=(const ConfigItems&) = delete;

    // The value in decimal, with a minus sign for negatives.
    std::wstring IntToString(int value);
    // Reads one decimal integer the way a stream extracts an int: leading white space is
    // skipped, reading stops at the first character that cannot continue the number and
    // the rest is ignored. No digits or a number out of range fail, and only a success
    // writes `value`.
    bool StringToInt(std::wstring text, int& value);

    Orvel::Common::ConfigItem<int> mFloatingButtonColor;
    Orvel::Common::ConfigItem<int> mFloatingButtonPositionX;
    Orvel::Common::ConfigItem<int> mFloatingButtonPositionY;
    Orvel::Common::ConfigItem<int> mFloatingButtonSide;
    Orvel::Common::ConfigItem<int> mFloatingButtonVisibleHeight;
    // Index (0 to 20) of the background image chosen last; the only value the program uses.
    Orvel::Common::ConfigItem<int> mLastBackgroundImageIndex;

    // The six items above in declaration order; not owned.
    std::vector<Orvel::Common::IConfigItem*> mItems;

private:
    void RegisterIntItem(Orvel::Common::ConfigItem<int>& item);
};
