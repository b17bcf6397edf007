#pragma once
// Numbered INI lists ("Count" plus keys "0", "1", ...) as the model's files keep them.

#include "forms/IniFile.h"

#include <string>
#include <vector>

// The indexes below `count` whose decimal key ("%i" form) is present in the section, in
// ascending order. The walk is bounded by the keys actually in the file, so a corrupt huge
// count costs nothing.
std::vector<int> ReadListIndexes(const Forms::IniFile& ini, const std::wstring& section, int count);

// The decimal text of an index, as the lists write their keys.
std::wstring ListKey(int index);
