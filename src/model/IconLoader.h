#pragma once
// Reads the looks of shortcuts (icons, names) on a worker thread of its own, so that the
// window's thread never waits for the shell. The worker loads the icon cache file first
// and answers from it every shortcut whose .lnk file and icon source are unchanged and
// whose icons it holds at the sizes asked; the others are read and kept in the cache (a
// new size beside the ones held), which is saved whenever the queue runs empty.
//
// The window's thread asks with Request, is told by `notify` (called on the worker; it
// should only post a message) and collects with TakeResults. Results are handed over in
// batches: notify is called at most every kNotifyInterval while work remains, and once
// more when the queue runs empty, so thousands of shortcuts post a few tens of messages.

#include "model/IconCache.h"
#include "model/ShortcutLook.h"

#include <boost/function.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class IconLoader
{
public:
    using ReadFunction = boost::function<ShortcutLook(const LookRequest&)>;
    using ReadFactory = boost::function<ReadFunction()>;

    static constexpr std::chrono::milliseconds kNotifyInterval{20};

    // Starts the worker. `cacheFile` empty: no cache is read or written. `factory` is called
    // once on the worker, inside its COM apartment, to make the read function; by default
    // it makes a ShortcutReader.
    IconLoader(std::wstring cacheFile, boost::function<void()> notify, ReadFactory factory = {});
    // Stops taking work, waits for the read in progress, saves the cache when it changed
    // and joins the worker: `notify` is never called after this returns.
    ~IconLoader();
    IconLoader(const IconLoader&) = delete;
    IconLoader& operator=(const IconLoader&) = delete;

    // Queues the requests in the given order. A shortcut already queued at the same icon
    // sizes keeps its place and gets the union of what both requests want; at other sizes
    // it is queued again and each request is answered at its own sizes. Sizes out of range
    // are replaced by the defaults (logged).
    void Request(const std::vector<LookRequest>& inOrder);
    // The looks that arrived since the last call, in the order they were made, each with
    // the path it was asked for.
    std::vector<std::pair<std::wstring, ShortcutLook>> TakeResults();
    // Nothing queued and nothing being read.
    bool Idle() const;

private:
    void Run();
    // The look of one shortcut, from the cache or read.
    ShortcutLook Answer(const LookRequest& request);
    // Whether the icon source still has the last-write time the cached look was made with.
    bool SourceUnchanged(const std::wstring& source, std::uint64_t write);
    // The read function's look; nothing (logged) when it threw.
    std::optional<ShortcutLook> TryRead(const LookRequest& request);

    const std::wstring mCacheFile;
    const boost::function<void()> mNotify;
    ReadFactory mFactory;

    // Worker-only state.
    ReadFunction mRead;
    IconCache mCache;
    std::unordered_map<std::wstring, std::uint64_t> mSourceWrites; // by case-blind path; 0: gone

    // Shared state, under mMutex.
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::wstring> mOrder;                       // keys (case-blind path and sizes), in order
    std::unordered_map<std::wstring, LookRequest> mQueued; // by key
    std::vector<std::pair<std::wstring, ShortcutLook>> mResults;
    std::set<int> mLoggedSizes; // wrong icon sizes asked for, logged once each
    bool mBusy = false;
    bool mStop = false;

    std::thread mThread; // last: started when everything else is ready
};
