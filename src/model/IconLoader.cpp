#include "model/IconLoader.h"

#include "forms/Encoding.h"
#include "model/IconSizes.h"
#include "model/LinkItemModel.h"
#include "model/ShortcutReader.h"
#include "toolkit/Log.h"
#include "toolkit/Paths.h"

#include <windows.h>
#include <objbase.h>

#include <exception>
#include <memory>
#include <optional>

namespace {

// Whether the cached look has everything the request asks for, its icons at the sizes
// asked. A failed look has the name it could get and is not asked for it again until its
// file changes; its stand-in icons are made again at a size it lacks.
bool Covers(const ShortcutLook& look, const LookRequest& request)
{
    return (!request.Large || look.Large) && (!request.Small || look.Small) &&
           (look.Failed || !request.Name || !look.Name.empty());
}

// The queue's key: the same shortcut at other sizes is other work, answered on its own.
std::wstring QueueKey(const LookRequest& request)
{
    return Forms::CaseBlindKey(request.Path) + L"|" + std::to_wstring(request.LargeSize) + L"|" +
           std::to_wstring(request.SmallSize);
}

// COM for the life of the worker, in a single-threaded apartment as the shell wants.
class ComApartment
{
public:
    ComApartment()
        : mInitialized(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    {}
    ~ComApartment()
    {
        if (mInitialized) {
            ::CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool mInitialized;
};

// What a shortcut shows when its reader threw: no images (the painter's stand-in) and its
// file name.
ShortcutLook FailedLook(const LookRequest& request, const ShortcutStamp& stamp)
{
    ShortcutLook look;
    look.Failed = true;
    look.Stamp = stamp;
    if (request.Name) {
        look.Name = LinkItemModel::FileNameWithoutLnk(request.Path);
    }
    return look;
}

} // namespace

IconLoader::IconLoader(std::wstring cacheFile, boost::function<void()> notify, ReadFactory factory)
    : mCacheFile(std::move(cacheFile))
    , mNotify(std::move(notify))
    , mFactory(std::move(factory))
{
    mThread = std::thread([this] { Run(); });
}

IconLoader::~IconLoader()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        mOrder.clear();
        mQueued.clear();
    }
    mWake.notify_all();
    mThread.join();
}

void IconLoader::Request(const std::vector<LookRequest>& inOrder)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        if (mStop) {
            return;
        }
        for (const LookRequest& asked : inOrder) {
            if (asked.Path.empty()) {
                continue;
            }
            const LookRequest request = IconSizes::Sane(asked, mLoggedSizes);
            std::wstring key = QueueKey(request);
            const auto found = mQueued.find(key);
            if (found != mQueued.end()) {
                found->second.Large = found->second.Large || request.Large;
                found->second.Small = found->second.Small || request.Small;
                found->second.Name = found->second.Name || request.Name;
                continue;
            }
            mQueued.emplace(key, request);
            mOrder.push_back(std::move(key));
        }
    }
    mWake.notify_all();
}

std::vector<std::pair<std::wstring, ShortcutLook>> IconLoader::TakeResults()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return std::exchange(mResults, {});
}

bool IconLoader::Idle() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mOrder.empty() && !mBusy;
}

void IconLoader::Run()
{
    const ComApartment apartment;
    try {
        mRead = mFactory ? mFactory()
                         : ReadFunction([reader = std::make_shared<ShortcutReader>()](
                                            const LookRequest& request) { return reader->Read(request); });
    } catch (const std::exception& error) {
        LOG_ERR("IconLoader::Run",
                L"The shortcut reader cannot be made: " << Orvel::Common::Logging::Widen(error.what()));
    } catch (...) {
        LOG_ERR("IconLoader::Run", L"The shortcut reader cannot be made");
    }
    if (!mCacheFile.empty()) {
        mCache.Load(mCacheFile);
    }

    using Clock = std::chrono::steady_clock;
    Clock::time_point lastNotify = Clock::now() - kNotifyInterval;
    for (;;) {
        LookRequest request;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mWake.wait(lock, [this] { return mStop || !mOrder.empty(); });
            if (mStop) {
                break;
            }
            const auto found = mQueued.find(mOrder.front());
            request = std::move(found->second);
            mQueued.erase(found);
            mOrder.pop_front();
            mBusy = true;
        }
        ShortcutLook look = Answer(request);
        bool emptied = false;
        bool stop = false;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mResults.emplace_back(std::move(request.Path), std::move(look));
            mBusy = false;
            emptied = mOrder.empty();
            stop = mStop;
        }
        if (stop) {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (emptied || now - lastNotify >= kNotifyInterval) {
            if (mNotify) {
                mNotify();
            }
            lastNotify = now;
        }
        if (emptied && !mCacheFile.empty() && mCache.Changed()) {
            mCache.Save(mCacheFile);
        }
    }
    if (!mCacheFile.empty() && mCache.Changed()) {
        mCache.Save(mCacheFile);
    }
    // The read function (and the reader in it) belongs to this apartment.
    mRead.clear();
}

bool IconLoader::SourceUnchanged(const std::wstring& source, std::uint64_t write)
{
    if (source.empty()) {
        return true; // a stand-in or a type icon: nothing to go stale
    }
    const std::wstring key = Forms::CaseBlindKey(source);
    auto found = mSourceWrites.find(key);
    if (found == mSourceWrites.end()) {
        const auto facts = Orvel::Common::ReadEntryFacts(source);
        found = mSourceWrites.emplace(key, facts ? facts->LastWrite : 0).first;
    }
    return found->second != 0 && found->second == write;
}

std::optional<ShortcutLook> IconLoader::TryRead(const LookRequest& request)
{
    const char* const func = "IconLoader::Read";
    try {
        if (mRead) {
            return mRead(request);
        }
        // No reader could be made (logged once): every shortcut shows its stand-in.
    } catch (const std::exception& error) {
        LOG_ERR(func,
                L"Reading " << request.Path << L" failed: " << Orvel::Common::Logging::Widen(error.what()));
    } catch (...) {
        LOG_ERR(func, L"Reading " << request.Path << L" failed");
    }
    return std::nullopt;
}

ShortcutLook IconLoader::Answer(const LookRequest& request)
{
    const auto facts = Orvel::Common::ReadEntryFacts(request.Path);
    if (!facts) {
        // No stamp to check a cached look against: the reader says what it can.
        std::optional<ShortcutLook> read = TryRead(request);
        return read ? *read : FailedLook(request, {});
    }
    ShortcutStamp stamp;
    stamp.Size = facts->Size;
    stamp.LastWrite = facts->LastWrite;
    // Only the sizes asked for count as asked for in the cache.
    const std::optional<ShortcutLook> cached = mCache.Find(
        request.Path, stamp, request.Large ? request.LargeSize : 0, request.Small ? request.SmallSize : 0);
    const bool fresh = cached && SourceUnchanged(cached->IconSource, cached->IconSourceWrite);
    if (fresh && Covers(*cached, request)) {
        ShortcutLook look = *cached;
        look.FromCache = true;
        return look;
    }
    std::optional<ShortcutLook> read = TryRead(request);
    if (!read) {
        // Not kept in the cache, so that the next run tries again.
        return FailedLook(request, stamp);
    }
    ShortcutLook& look = *read;
    look.Stamp = stamp;
    // What was cached and not asked for this time stays (a group showing large icons
    // keeps its small ones for when it switches back): the cache adds the new sizes to
    // the ones it holds of the same icon source.
    if (fresh && !look.Failed && cached->IconSource == look.IconSource && look.Name.empty()) {
        look.Name = cached->Name;
    }
    mCache.Store(request.Path, look);
    return std::move(look);
}
