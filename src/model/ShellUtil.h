#pragma once
// Free functions that talk to the Windows shell: shell links from dropped data, from a path
// or from an item ID list, item-ID-list arithmetic and the left-button test. None keeps state.

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <optional>
#include <string>

// True when the left mouse button is held down right now.
bool IsLeftButtonDown();

// Writes at most one shell link at linkPath for the first item of dropped shell data: the
// file drop list is tried first, the shell ID list array when that gives no link. Nothing is
// reported: the caller learns the outcome by whether linkPath exists.
void CreateLinkFromDataObject(std::wstring linkPath, IDataObject* data);

// Saves a shell link to targetPath at linkPath; the HRESULT of the first failing step, else
// of the save.
HRESULT CreateLinkFromPath(std::wstring linkPath, std::wstring targetPath);

// Saves a shell link to the absolute item ID list at linkPath; result as above.
HRESULT CreateLinkFromIdList(std::wstring linkPath, PCIDLIST_ABSOLUTE list);

// A new list holding the items of a followed by those of b (either may be null), allocated
// with CoTaskMemAlloc and owned by the caller; null when the allocation fails.
LPITEMIDLIST CombineIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b);

// Total size in bytes of a non-null list, the two-byte terminator included.
UINT GetIdListSize(LPCITEMIDLIST list);

// The item after the given one, or null when the given item is the terminator.
LPCITEMIDLIST GetNextIdListItem(LPCITEMIDLIST item);

// The first file name of a file drop list, read whole whatever its length; none when the
// list holds no file or an empty name.
std::optional<std::wstring> ReadFirstDroppedFile(HDROP drop);

// The clipboard format number of "Shell IDList Array".
CLIPFORMAT ShellIdListArrayFormat();
