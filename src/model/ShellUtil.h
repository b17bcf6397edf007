#pragma once
// Free functions that talk to the Windows shell: shell links from dropped data, from a path
// or from an item ID list, and item-ID-list arithmetic. None keeps state.

#include "forms/KeyState.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// True when the left mouse button is held down right now (the panel asks while the pointer
// moves); the one key-state reader in forms.
using Forms::IsLeftButtonDown;

// Writes at most one shell link at linkPath for the first item of dropped shell data: the
// file drop list is tried first, the shell ID list array when that gives no link. Dropped
// blocks that do not hold what they claim are refused with a log line. True when the link
// was written.
bool CreateLinkFromDataObject(std::wstring linkPath, IDataObject* data);

// The file name ("Notes.lnk") that a shortcut to the first item of dropped shell data gets
// in a group folder: the dropped file's name without its extension (a folder keeps its whole
// name), or the display name of a shell item; "Shortcut.lnk" when nothing names it.
std::wstring LinkFileNameForDrop(IDataObject* data);

// The first item of dropped shell data, each format read at most once (so a refused block
// is logged once): the file drop list when the object is made, the shell ID list array
// only when the file route gives nothing. Lives no longer than the drop.
class DroppedItem
{
public:
    explicit DroppedItem(IDataObject* data);
    DroppedItem(const DroppedItem&) = delete;
    DroppedItem& operator=(const DroppedItem&) = delete;

    // As LinkFileNameForDrop.
    std::wstring LinkFileName();
    // As CreateLinkFromDataObject.
    bool CreateLink(const std::wstring& linkPath);

private:
    const std::optional<std::vector<BYTE>>& IdList();

    IDataObject* mData;
    std::optional<std::wstring> mFile;
    bool mIdListRead = false;
    std::optional<std::vector<BYTE>> mIdList;
};

// The link file name for a dropped item's name or path. The name comes from another
// program: only its last path component counts, characters that no file name may hold
// become "_", trailing dots and blanks go, a reserved device name ("CON", "lpt1.txt") gets
// a leading "_", and an overlong name is cut. With `stripExtension` the text from the last
// dot on is dropped first. A name with nothing left becomes "Shortcut".
std::wstring LinkFileNameForItem(std::wstring name, bool stripExtension);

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

// The names of a file drop list (CF_HDROP) of `size` bytes: a DROPFILES header, then at
// its pFiles offset null-terminated names (UTF-16 with fWide, else the ANSI code page)
// ended by an empty one. None, with the reason in `problem` when given, for a block that
// is shorter than the header, whose offset lies inside the header or past the block, or
// whose list is not terminated within the block. An empty list is an empty vector.
std::optional<std::vector<std::wstring>> ParseDropFiles(const void* data, std::size_t size,
                                                        std::wstring* problem = nullptr);

// A shell ID list array read out of its block: the parent folder's absolute list and each
// item's relative list, each copied with its terminator.
struct IdListArray
{
    std::vector<BYTE> parent;
    std::vector<std::vector<BYTE>> items;
};

// The lists of a shell ID list array of `size` bytes (cidl, then cidl + 1 offsets, then the
// lists). None, with the reason in `problem` when given, when the offsets do not fit the
// block, an offset lies inside the offset table, or a list's items do not end with a
// terminator inside the block.
std::optional<IdListArray> ParseIdListArray(const void* data, std::size_t size,
                                            std::wstring* problem = nullptr);

// The first file name of a file drop list in global memory, read whole whatever its
// length and only within the block's size; none when the list is malformed (logged),
// holds no file or starts with an empty name.
std::optional<std::wstring> ReadFirstDroppedFile(HDROP drop);

// The clipboard format number of "Shell IDList Array".
CLIPFORMAT ShellIdListArrayFormat();
