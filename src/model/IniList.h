#pragma once
// Numbered INI lists ("Count" plus keys "0", "1", ...) as the model's files keep them.

#include "forms/Encoding.h"
#include "forms/IniFile.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The indexes below `count` whose decimal key ("%i" form) is present in the section, in
// ascending order. The walk is bounded by the keys actually in the file, so a corrupt huge
// count costs nothing.
std::vector<int> ReadListIndexes(const Forms::IniFile& ini, const std::wstring& section, int count);

// The decimal text of an index, as the lists write their keys.
std::wstring ListKey(int index);

// A set of names or paths compared as the file system compares them (without regard to
// case), so that a list of any length is checked for repeats in linear time.
class NameSet
{
public:
    // False, adding nothing, when an equal name is in the set already.
    bool Insert(const std::wstring& name);
    bool Contains(const std::wstring& name) const;
    void Erase(const std::wstring& name);

private:
    std::unordered_set<std::wstring> mKeys;
};

// True when every character is ASCII: such a name reads the same in every encoding a list
// file may have been written in.
bool IsAsciiName(const std::wstring& name);

// Entries of a list that were read but could not be loaded (their folder or file is away
// for now), kept so that the list is written back with them in their place. Each remembers
// the loaded element it followed in the file, or null for the start of the list.
template <typename Element>
class KeptEntries
{
public:
    struct Entry
    {
        std::wstring text;
        bool flag = true;
        const Element* after = nullptr;
    };
    // One line of the list to write: a loaded element or a kept entry.
    struct Slot
    {
        const Element* element = nullptr;
        const Entry* entry = nullptr;
    };

    void Clear() { mEntries.clear(); }
    bool Empty() const { return mEntries.empty(); }
    const std::vector<Entry>& Entries() const { return mEntries; }

    void Add(std::wstring text, bool flag, const Element* after)
    {
        mEntries.push_back(Entry{std::move(text), flag, after});
    }

    // Called before `element` leaves its place (removed or moved elsewhere): the entries
    // that followed it now follow the element before it, so they stay where they were.
    void Detach(const Element* element, const Element* before)
    {
        for (Entry& entry : mEntries) {
            if (entry.after == element) {
                entry.after = before;
            }
        }
    }

    // Drops the entries of that text; true when there was one.
    bool Remove(const std::wstring& text)
    {
        const std::size_t before = mEntries.size();
        const std::wstring key = Forms::CaseBlindKey(text);
        std::vector<Entry> kept;
        for (Entry& entry : mEntries) {
            if (Forms::CaseBlindKey(entry.text) != key) {
                kept.push_back(std::move(entry));
            }
        }
        mEntries = std::move(kept);
        return mEntries.size() != before;
    }

    // The list to write: the loaded elements in their order, each kept entry after the
    // element it follows. An entry whose element is no longer listed goes to the end.
    std::vector<Slot> Merge(const std::vector<std::unique_ptr<Element>>& elements) const
    {
        std::vector<Slot> slots;
        slots.reserve(elements.size() + mEntries.size());
        if (mEntries.empty()) {
            for (const auto& element : elements) {
                slots.push_back(Slot{element.get(), nullptr});
            }
            return slots;
        }
        std::unordered_map<const Element*, std::vector<const Entry*>> following;
        for (const Entry& entry : mEntries) {
            following[entry.after].push_back(&entry);
        }
        auto emit = [&](const Element* anchor) {
            const auto found = following.find(anchor);
            if (found != following.end()) {
                for (const Entry* entry : found->second) {
                    slots.push_back(Slot{nullptr, entry});
                }
                following.erase(found);
            }
        };
        emit(nullptr);
        for (const auto& element : elements) {
            slots.push_back(Slot{element.get(), nullptr});
            emit(element.get());
        }
        for (const Entry& entry : mEntries) {
            if (following.count(entry.after) != 0) {
                slots.push_back(Slot{nullptr, &entry});
            }
        }
        return slots;
    }

private:
    std::vector<Entry> mEntries;
};
