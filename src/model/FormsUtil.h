#pragma once
// Loading a text resource of the program into a string list.

#include "forms/Encoding.h"
#include "forms/StringList.h"

#include <windows.h>

#include <string>

// Loads the RT_RCDATA resource `name` of `instance` into `list`, decoded with `encoding`.
// True when the resource exists and was loaded; false otherwise, with the list untouched.
bool LoadStringsFromResource(HINSTANCE instance, const std::wstring& name, Forms::Encoding encoding,
                             Forms::StringList& list);
