#pragma once
// Checks the structure of a shell-link (.lnk) file held in memory before the shell is let
// near it: a header, an ID list whose items end inside it, a link-info block whose
// offsets lie inside it, counted strings and extra-data blocks that end inside the file.
// The system's own link reader has been seen to crash or hang on files that fail these
// checks (an ID list of size 1, an item running past the end, a link-info size of
// 0xFFFFFFFF), so a file that fails them is never handed to it.

#include <cstddef>
#include <string>

// Shortcut files larger than this are not read at all.
constexpr std::size_t kMaxLinkFileBytes = 1024 * 1024;

// Empty when the file's structure is sound; otherwise what is wrong, in a few words.
std::string CheckLinkFile(const void* data, std::size_t size);
