#pragma once

#include <boost/function.hpp>

#include <string>
#include <utility>

namespace Orvel::Common {

// A typed value that knows where it is stored and how to turn itself into text and
// back. A store handles any number of them through this interface.
class IConfigItem
{
public:
    virtual std::wstring ToString() = 0;
    // True when the text was parsed and the value set.
    virtual bool FromString(std::wstring text) = 0;
    virtual std::wstring GetSection() = 0;
    virtual std::wstring GetKey() = 0;
    virtual std::wstring GetName() = 0;

protected:
    // Items are owned as members and never destroyed through this interface.
    ~IConfigItem() = default;
};

class ConfigItemBase : public IConfigItem
{
public:
    ConfigItemBase(std::wstring section, std::wstring key, std::wstring name)
        : mSection(std::move(section))
        , mKey(std::move(key))
        , mName(std::move(name))
    {}

    std::wstring GetSection() override { return mSection; }
    std::wstring GetKey() override { return mKey; }
    std::wstring GetName() override { return mName; }

protected:
    ~ConfigItemBase() = default;

private:
    const std::wstring mSection;
    const std::wstring mKey;
    const std::wstring mName;
};

// The conversions are supplied by the owner; both must be set before ToString or
// FromString is called (an empty converter throws boost::bad_function_call).
template <typename T>
class ConfigItem : public ConfigItemBase
{
public:
    ConfigItem(std::wstring section, std::wstring key, std::wstring name, T value = T())
        : ConfigItemBase(std::move(section), std::move(key), std::move(name))
        , mValue(std::move(value))
    {}
    virtual ~ConfigItem() = default;

    std::wstring ToString() override { return mToString(mValue); }

    // The parser writes mValue only when it succeeds, so a rejected text keeps the
    // previous value.
    bool FromString(std::wstring text) override { return mFromString(text, mValue); }

    boost::function<std::wstring(T)> mToString;
    boost::function<bool(const std::wstring&, T&)> mFromString;
    T mValue;
};

} // namespace Orvel::Common
