#pragma once
// Deleting a shortcut or a group sends its files to the Recycle Bin, where the user can
// still find them after the program has ended. Wine keeps a bin of its own in the user's
// XDG trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash): when that folder's parent is
// missing at the first delete of the process, Wine deletes for good and still reports
// success.

#include <boost/function.hpp>

#include <string>

namespace RecycleBin {

// Sends a file or a folder (with everything in it) to the bin without a question, progress
// window or error box. When that fails and the path is still there, it is deleted for good,
// as before the bin was used, with a log line. True when the path is gone afterwards.
bool RecycleOrDelete(const std::wstring& path, const char* where);

// The step that sends a path to the bin (the shell's file operation by default); true when
// it did. Replaced by tests to make the bin fail; returns the previous one. An empty
// function restores the default.
using Recycler = boost::function<bool(const std::wstring& path)>;
Recycler SetRecycler(Recycler recycler);

} // namespace RecycleBin
