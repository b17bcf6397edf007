/*
 * Builds six integer configuration items, each with a section, a key, a second name and a default,
 * and registers them in construction order. Registering gives each item decimal text converters
 * bound to this object and appends its address to mItems. Other code then reads and writes every
 * item as text through that list.
 */
#include "app/ConfigItems.h"

#include <boost/bind/bind.hpp>

#include <sstream>

ConfigItems::ConfigItems()
    : mFloatingButtonColor(L"StartButtonForm", L"Color", L"FloatingButtonColor", 65535)
    , mFloatingButtonPositionX(L"StartButtonForm", L"PosX", L"FloatingButtonPositionX", 100)
    , mFloatingButtonPositionY(L"StartButtonForm", L"PosY", L"FloatingButtonPositionY", 0)
    , mFloatingButtonSide(L"StartButtonForm", L"Side", L"FloatingButtonSide", 1)
    , mFloatingButtonVisibleHeight(L"StartButtonForm", L"VisibleHeight", L"FloatingButtonVisibleHeight", 5)
    , mLastBackgroundImageIndex(L"MainForm", L"LastBackgroundImageIndex", L"LastBackgroundImageIndex", 0)
{
    RegisterIntItem(mFloatingButtonColor);
    RegisterIntItem(mFloatingButtonPositionX);
    RegisterIntItem(mFloatingButtonPositionY);
    RegisterIntItem(mFloatingButtonSide);
    RegisterIntItem(mFloatingButtonVisibleHeight);
    RegisterIntItem(mLastBackgroundImageIndex);
}

void ConfigItems::RegisterIntItem(Orvel::Common::ConfigItem<int>& item)
{
    using boost::placeholders::_1;
    using boost::placeholders::_2;
    // The bound converters hold `this`, so they work only while this ConfigItems object lives.
    item.mFromString = boost::bind(&ConfigItems::StringToInt, this, _1, _2);
    item.mToString = boost::bind(&ConfigItems::IntToString, this, _1);
    // Stores the member's address, so the list always sees the item's current value.
    mItems.push_back(&item);
}

std::wstring ConfigItems::IntToString(int value)
{
    std::wostringstream stream;
    stream << value;
    return stream.str();
}

bool ConfigItems::StringToInt(std::wstring text, int& value)
{
    std::wistringstream stream(text);
    int parsed = 0;
    // For "12px" this yields 12 and succeeds. For "px" or a number beyond the int range, the
    // failbit is set and `value` keeps what it held.
    stream >> parsed;
    if (stream.fail() || stream.bad())
        return false;
    value = parsed;
    return true;
}
