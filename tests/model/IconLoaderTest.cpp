/*
 * Exercises IconLoader, which takes batches of LookRequests, reads each one on a worker thread
 * through a reader that the given factory makes there, keeps looks in an IconCache file between
 * runs, and reports finished results through a notification callback. The test readers record
 * every request under a mutex and answer with single-colour images. HeldRead stalls the worker at
 * one path so that later requests queue up behind it. Most tests run a loader until it is idle
 * with WaitForAll and compare what was read with what was asked, over one to four runs sharing one
 * cache file.
 */
#include "ModelTestSupport.h"

#include "model/IconCache.h"
#include "model/IconLoader.h"
#include "toolkit/Paths.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ModelTest::TempFolder;

namespace {

// Builds a square image with every pixel set to the given colour.
std::shared_ptr<const Forms::PixelImage> Image(int size, std::uint32_t colour)
{
    auto image = std::make_shared<Forms::PixelImage>();
    image->Width = size;
    image->Height = size;
    image->Pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), colour);
    return image;
}

// Joins the file's last write time into one 64-bit count, high half first, which is the form given
// to IconSourceWrite.
std::uint64_t WriteTicks(const std::wstring& path)
{
    const FILETIME time = ModelTest::LastWriteTime(path);
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// A read function that records what it is asked, in order, and answers with one of nine
// icons and the file's name. Shared with the worker, so guarded.
struct Reads
{
    std::mutex mutex;
    std::vector<LookRequest> requests;
    std::wstring iconSource; // given to every look, with its real last-write time

    // Copies the requests under the lock, so the test thread never reads the vector while the
    // worker appends to it.
    std::vector<LookRequest> Taken()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    std::size_t Count() { return Taken().size(); }

    ShortcutLook Read(const LookRequest& request)
    {
        // n is the request's 1-based position, and the colour's low bits are n % 9, so reads 1 and
        // 10 answer with equal pixels.
        std::size_t n = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(request);
            n = requests.size();
        }
        ShortcutLook look;
        // Only the parts asked for are filled, at the sizes the request names.
        if (request.Large) {
            look.Large = Image(request.LargeSize, 0xFF000000u | static_cast<std::uint32_t>(n % 9));
        }
        if (request.Small) {
            look.Small = Image(request.SmallSize, 0xFF000000u | static_cast<std::uint32_t>(n % 9));
        }
        if (request.Name) {
            look.Name = L"Name of " + Orvel::Common::ExtractFileName(request.Path);
        }
        if (!iconSource.empty()) {
            look.IconSource = iconSource;
            look.IconSourceWrite = WriteTicks(iconSource);
        }
        return look;
    }

    // Both the factory and each ReadFunction capture this, so a Reads must outlive every loader
    // given its factory.
    IconLoader::ReadFactory Factory()
    {
        return [this] { return IconLoader::ReadFunction([this](const LookRequest& r) { return Read(r); }); };
    }
};

// Counts notifications; one after the loader is gone is recorded as a fault.
struct Notes
{
    std::atomic<int> count{0};
    std::atomic<bool> loaderGone{false};
    std::atomic<bool> lateCall{false};
    boost::function<void()> Function()
    {
        return [this] {
            ++count;
            // The test sets loaderGone once the loader is destroyed, so any call after that sets
            // lateCall.
            if (loaderGone) {
                lateCall = true;
            }
        };
    }
};

// Waits (at most ten seconds) until the loader has nothing left, then takes its results.
std::vector<std::pair<std::wstring, ShortcutLook>> WaitForAll(IconLoader& loader)
{
    // Polls Idle every 2 ms and gives up after ten seconds, leaving the EXPECT below to report the
    // timeout.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!loader.Idle() && std::chrono::steady_clock::now() < until) {
        ::Sleep(2);
    }
    EXPECT_TRUE(loader.Idle());
    return loader.TakeResults();
}

// A read of one shortcut that waits at a gate, so that requests made meanwhile queue up
// behind it.
class HeldRead
{
public:
    explicit HeldRead(std::wstring path)
        : mPath(std::move(path))
    {}
    // The destructor closes both events, so the class must not be copied, hence the deleted copy
    // operations.
    ~HeldRead()
    {
        ::CloseHandle(mGate);
        ::CloseHandle(mEntered);
    }
    HeldRead(const HeldRead&) = delete;
    HeldRead& operator=(const HeldRead&) = delete;

    IconLoader::ReadFactory Factory(Reads& reads)
    {
        return [this, &reads] {
            // Only the read of mPath signals Entered and then blocks on the gate for up to ten
            // seconds; every other path goes straight to Reads.
            return IconLoader::ReadFunction([this, &reads](const LookRequest& r) {
                if (r.Path == mPath) {
                    ::SetEvent(mEntered);
                    ::WaitForSingleObject(mGate, 10000);
                }
                return reads.Read(r);
            });
        };
    }
    // The held read has started.
    bool Entered() { return ::WaitForSingleObject(mEntered, 10000) == WAIT_OBJECT_0; }
    void Open() { ::SetEvent(mGate); }

private:
    std::wstring mPath;
    // Manual-reset events that start unset: once set they stay set, so Entered and the gate each
    // open once and stay open.
    HANDLE mGate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE mEntered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

class IconLoaderTest : public testing::Test
{
protected:
    // `count` shortcut files (any bytes: the reader is the test's own).
    std::vector<LookRequest> MakeShortcuts(int count, bool name = false)
    {
        std::vector<LookRequest> requests;
        for (int i = 0; i < count; ++i) {
            // Each file gets distinct bytes. The request asks for the large icon and, when name is
            // set, the name, but never the small icon.
            const std::wstring path = mFolder / (L"item" + std::to_wstring(i) + L".lnk");
            ModelTest::WriteBytes(path, "link " + std::to_string(i));
            requests.push_back(LookRequest{path, true, false, name});
        }
        return requests;
    }
    // The cache file sits in a subfolder that the test never creates.
    std::wstring CacheFile() const { return mFolder / L"cache\\IconCache.bin"; }

    // Runs one loader over the requests to the end and gives its results.
    std::vector<std::pair<std::wstring, ShortcutLook>> RunOnce(Reads& reads,
                                                               const std::vector<LookRequest>& requests)
    {
        // Passes an empty notification. The loader is destroyed on return, so the next RunOnce
        // starts from what this run left in the cache file.
        IconLoader loader(CacheFile(), {}, reads.Factory());
        loader.Request(requests);
        return WaitForAll(loader);
    }

    TempFolder mFolder;
};

TEST_F(IconLoaderTest, ReadsInTheOrderAskedAndAnswersEachShortcut)
{
    std::vector<LookRequest> requests = MakeShortcuts(30, true);
    // The two swaps make the asked order differ from the order in which the files were made.
    std::swap(requests[0], requests[29]);
    std::swap(requests[3], requests[17]);
    Reads reads;
    const auto results = RunOnce(reads, requests);
    const auto asked = reads.Taken();
    ASSERT_EQ(requests.size(), asked.size());
    ASSERT_EQ(requests.size(), results.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Path, asked[i].Path);
        EXPECT_EQ(requests[i].Path, results[i].first);
        // The requests leave LargeSize at its default, which the width check below expects to be
        // 32.
        EXPECT_EQ(L"Name of " + Orvel::Common::ExtractFileName(requests[i].Path), results[i].second.Name);
        ASSERT_TRUE(results[i].second.Large);
        EXPECT_EQ(32, results[i].second.Large->Width);
    }
}

TEST_F(IconLoaderTest, AShortcutQueuedTwiceIsReadOnceWithBothWants)
{
    const std::vector<LookRequest> shortcuts = MakeShortcuts(3);
    Reads reads;
    HeldRead held(shortcuts[0].Path);
    IconLoader loader(CacheFile(), {}, held.Factory(reads));
    loader.Request({shortcuts[0]});
    // The worker is now blocked on shortcut 0, so the next two Request calls queue behind it.
    ASSERT_TRUE(held.Entered());
    // While the first is read, the second is asked for twice and the third in between.
    loader.Request({LookRequest{shortcuts[1].Path, true, false, false}, shortcuts[2]});
    loader.Request({LookRequest{shortcuts[1].Path, false, true, true}});
    held.Open();
    const auto results = WaitForAll(loader);
    const auto asked = reads.Taken();
    ASSERT_EQ(3u, asked.size());
    // Shortcut 1 is read once, at its first place in the queue, with the large, small and name
    // wants of both requests combined.
    EXPECT_EQ(shortcuts[1].Path, asked[1].Path);
    EXPECT_TRUE(asked[1].Large);
    EXPECT_TRUE(asked[1].Small);
    EXPECT_TRUE(asked[1].Name);
    EXPECT_EQ(shortcuts[2].Path, asked[2].Path);
    EXPECT_EQ(3u, results.size());
}

TEST_F(IconLoaderTest, TheCacheAnswersUnchangedShortcutsAndAChangedOneIsReadAgain)
{
    const std::vector<LookRequest> requests = MakeShortcuts(20, true);
    Reads first;
    const auto firstResults = RunOnce(first, requests);
    ASSERT_EQ(20u, first.Count());

    Reads second;
    const auto secondResults = RunOnce(second, requests);
    // The second loader reads nothing: all 20 looks come from the cache, with the first run's
    // names and pixels.
    EXPECT_EQ(0u, second.Count());
    ASSERT_EQ(20u, secondResults.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(firstResults[i].second.Name, secondResults[i].second.Name);
        ASSERT_TRUE(secondResults[i].second.Large);
        EXPECT_EQ(firstResults[i].second.Large->Pixels, secondResults[i].second.Large->Pixels);
    }

    // MakeOld changes the file's write time, so its stamp no longer matches and only that shortcut
    // is read again.
    ModelTest::MakeOld(requests[7].Path);
    Reads third;
    RunOnce(third, requests);
    const auto asked = third.Taken();
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(requests[7].Path, asked[0].Path);

    // A want the cached look lacks (the small icon) is read too.
    Reads fourth;
    std::vector<LookRequest> small = requests;
    // Shortcut 4 now also wants the small icon, which the cache has never held.
    small[4].Small = true;
    RunOnce(fourth, small);
    ASSERT_EQ(1u, fourth.Count());
    EXPECT_EQ(requests[4].Path, fourth.Taken()[0].Path);
}

// The requests at the scaling of another display.
std::vector<LookRequest> AtSizes(std::vector<LookRequest> requests, int large, int small)
{
    for (LookRequest& request : requests) {
        request.LargeSize = large;
        request.SmallSize = small;
    }
    return requests;
}

TEST_F(IconLoaderTest, AnotherSizeIsReadAgainAndThenEverySizeComesFromTheCache)
{
    const std::vector<LookRequest> at100 = MakeShortcuts(5, true);
    // The same shortcuts asked at 48 pixels large and 24 small.
    const std::vector<LookRequest> at150 = AtSizes(at100, 48, 24);
    Reads first;
    RunOnce(first, at100);
    ASSERT_EQ(5u, first.Count());

    // The cache holds 32 pixels: a start at 150 % reads every shortcut at 48.
    Reads second;
    const auto read = RunOnce(second, at150);
    ASSERT_EQ(5u, second.Count());
    for (const LookRequest& asked : second.Taken()) {
        EXPECT_EQ(48, asked.LargeSize);
    }
    ASSERT_EQ(5u, read.size());
    for (const auto& result : read) {
        // These are fresh reads, not cached looks.
        EXPECT_FALSE(result.second.FromCache);
        ASSERT_TRUE(result.second.Large);
        EXPECT_EQ(48, result.second.Large->Width);
    }

    // Both sizes are kept: either scaling starts from the cache now.
    for (const auto* requests : {&at100, &at150}) {
        Reads again;
        const auto results = RunOnce(again, *requests);
        EXPECT_EQ(0u, again.Count());
        ASSERT_EQ(5u, results.size());
        for (const auto& result : results) {
            EXPECT_TRUE(result.second.FromCache);
            ASSERT_TRUE(result.second.Large);
            // Each run gets the large image at its own size from the cache, together with the name
            // from the first run.
            EXPECT_EQ(requests->front().LargeSize, result.second.Large->Width);
            EXPECT_EQ(L"Name of " + Orvel::Common::ExtractFileName(result.first), result.second.Name);
        }
    }

    // The small icon at 150 % was never read: asking for it reads once more.
    Reads small;
    std::vector<LookRequest> withSmall = at150;
    withSmall[2].Small = true;
    RunOnce(small, withSmall);
    ASSERT_EQ(1u, small.Count());
    // The one read asks for the small icon at the 150 % size.
    EXPECT_EQ(24, small.Taken()[0].SmallSize);
}

TEST_F(IconLoaderTest, TheSameShortcutAskedAtTwoSizesIsAnsweredAtEach)
{
    const std::vector<LookRequest> shortcuts = MakeShortcuts(2);
    Reads reads;
    HeldRead held(shortcuts[0].Path);
    IconLoader loader(CacheFile(), {}, held.Factory(reads));
    loader.Request({shortcuts[0]});
    ASSERT_TRUE(held.Entered());
    // While the first is read, the panel moves to a 150 % display and asks again.
    loader.Request({shortcuts[1]});
    // The same path at 48/24 is separate work, and the next 32-pixel request merges with the one
    // already queued.
    loader.Request(AtSizes({shortcuts[1]}, 48, 24));
    loader.Request({shortcuts[1]}); // the same work as the first: merged
    held.Open();
    const auto results = WaitForAll(loader);
    const auto asked = reads.Taken();
    ASSERT_EQ(3u, asked.size());
    // Reads follow request order, 32 first and then 48, and each result carries the size of its
    // own read.
    EXPECT_EQ(32, asked[1].LargeSize);
    EXPECT_EQ(48, asked[2].LargeSize);
    ASSERT_EQ(3u, results.size());
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(shortcuts[1].Path, results[i].first);
        ASSERT_TRUE(results[i].second.Large);
        EXPECT_EQ(asked[i].LargeSize, results[i].second.Large->Width);
    }
}

TEST_F(IconLoaderTest, SizesOutOfRangeAreReadAtTheDefaultsWithALogLine)
{
    ModelTest::CapturedLog log;
    Reads reads;
    // 0 and 100000 apply to every request; on top of that, 7 and 257 become the large sizes of two
    // of them.
    std::vector<LookRequest> requests = AtSizes(MakeShortcuts(3), 0, 100000);
    requests[1].LargeSize = 7;
    requests[2].LargeSize = 257;
    const auto results = RunOnce(reads, requests);
    ASSERT_EQ(3u, reads.Count());
    for (const LookRequest& asked : reads.Taken()) {
        // Every out-of-range size is replaced by the default, 32 large and 16 small, and each one
        // appears in the log after the words size of.
        EXPECT_EQ(32, asked.LargeSize);
        EXPECT_EQ(16, asked.SmallSize);
    }
    ASSERT_EQ(3u, results.size());
    EXPECT_EQ(32, results[2].second.Large->Width);
    const std::wstring text = log.Text();
    for (const wchar_t* size : {L" 0 ", L" 100000 ", L" 7 ", L" 257 "}) {
        EXPECT_NE(std::wstring::npos, text.find(std::wstring(L"size of") + size)) << text;
    }
}

TEST_F(IconLoaderTest, AChangedIconSourceIsReadAgain)
{
    const std::vector<LookRequest> requests = MakeShortcuts(5);
    const std::wstring source = mFolder / L"app.exe";
    ModelTest::WriteBytes(source, "program");
    Reads first;
    // Every look names the same real file as its icon source, with that file's write time.
    first.iconSource = source;
    RunOnce(first, requests);
    ASSERT_EQ(5u, first.Count());

    Reads second;
    second.iconSource = source;
    RunOnce(second, requests);
    EXPECT_EQ(0u, second.Count());

    // Changing the source's write time makes all five cached looks stale even though no shortcut
    // changed.
    ModelTest::MakeOld(source);
    Reads third;
    third.iconSource = source;
    RunOnce(third, requests);
    EXPECT_EQ(5u, third.Count());
}

TEST_F(IconLoaderTest, AReadThatThrowsGivesAFailedLookAndTheLoaderGoesOn)
{
    const std::vector<LookRequest> requests = MakeShortcuts(6, true);
    Reads reads;
    ModelTest::CapturedLog log;
    std::vector<std::pair<std::wstring, ShortcutLook>> results;
    {
        IconLoader loader(CacheFile(), {}, [&] {
            return IconLoader::ReadFunction([&](const LookRequest& r) -> ShortcutLook {
                // The third read throws before reaching Reads, so Reads records only five
                // requests.
                if (r.Path == requests[2].Path) {
                    throw std::runtime_error("the shell broke");
                }
                return reads.Read(r);
            });
        });
        loader.Request(requests);
        results = WaitForAll(loader);
    }
    ASSERT_EQ(6u, results.size());
    const ShortcutLook& failed = results[2].second;
    EXPECT_TRUE(failed.Failed);
    EXPECT_FALSE(failed.Large);
    EXPECT_FALSE(failed.Small);
    // The failed look carries no images and a name made from the file name without its extension.
    EXPECT_EQ(L"item2", failed.Name);
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u}) {
        EXPECT_FALSE(results[i].second.Failed);
        EXPECT_TRUE(results[i].second.Large);
    }
    EXPECT_EQ(5u, reads.Count());
    // The exception's message reaches the log.
    EXPECT_NE(std::wstring::npos, log.Text().find(L"the shell broke"));
}

TEST_F(IconLoaderTest, AReaderThatCannotBeMadeGivesStandInsWithOneLogLine)
{
    const std::vector<LookRequest> requests = MakeShortcuts(5, true);
    ModelTest::CapturedLog log;
    std::vector<std::pair<std::wstring, ShortcutLook>> results;
    {
        // The factory itself throws, so no read ever runs.
        IconLoader loader(CacheFile(), {},
                          []() -> IconLoader::ReadFunction { throw std::runtime_error("no shell"); });
        loader.Request(requests);
        results = WaitForAll(loader);
    }
    ASSERT_EQ(5u, results.size());
    for (const auto& result : results) {
        // Every shortcut still gets a result, marked as failed and without images, and named after
        // its file.
        EXPECT_TRUE(result.second.Failed);
        EXPECT_FALSE(result.second.Large);
    }
    EXPECT_EQ(L"item0", results[0].second.Name);
    const std::wstring text = log.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"no shell"));
    // One log line for the whole run, not one per shortcut.
    EXPECT_EQ(1, std::count(text.begin(), text.end(), L'\n')) << text;

    // Nothing of that run was kept: a loader with a reader reads every shortcut.
    Reads reads;
    RunOnce(reads, requests);
    // The failed looks from that run left no cache entries behind.
    EXPECT_EQ(5u, reads.Count());
}

TEST_F(IconLoaderTest, DestroyingTheLoaderDuringASlowReadWaitsForThatReadOnly)
{
    const std::vector<LookRequest> requests = MakeShortcuts(10);
    HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> reads{0};
    Notes notes;
    std::thread releaser;
    // Each read counts itself, signals entered and waits for release. From the second read on it
    // also sleeps a second, so the time reset takes shows whether a later read ran.
    auto loader = std::make_unique<IconLoader>(CacheFile(), notes.Function(), [&] {
        return IconLoader::ReadFunction([&](const LookRequest&) {
            ++reads;
            ::SetEvent(entered);
            // Every read waits for the release, and any after the first waits long.
            ::WaitForSingleObject(release, 10000);
            if (reads > 1) {
                ::Sleep(1000);
            }
            return ShortcutLook{};
        });
    });
    loader->Request(requests);
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(entered, 10000));
    // Release comes 200 ms after this thread starts, so reset has to wait for the read that is
    // running.
    releaser = std::thread([&] {
        ::Sleep(200);
        ::SetEvent(release);
    });
    const auto start = std::chrono::steady_clock::now();
    loader.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    notes.loaderGone = true;
    releaser.join();
    // Only the first read ran, so the loader started no other read once destruction began.
    EXPECT_EQ(1, reads.load());
    // reset waited for most of the 200 ms hold, but stayed well under the extra second that a
    // second read would add.
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::milliseconds(900));
    ::Sleep(100);
    // Checked after a further 100 ms pause, so that any stray notification would already have
    // arrived.
    EXPECT_FALSE(notes.lateCall);
    EXPECT_EQ(0, notes.count.load()); // the one result came after the close began
    ::CloseHandle(entered);
    ::CloseHandle(release);
}

TEST_F(IconLoaderTest, TheReaderIsMadeOnTheWorkerInsideItsOwnApartment)
{
    std::thread::id madeOn;
    // E_FAIL until the factory runs.
    HRESULT apartment = E_FAIL;
    {
        // An empty cache path: the test is about where the factory runs, not about caching.
        IconLoader loader(L"", {}, [&] {
            madeOn = std::this_thread::get_id();
            // Already a single-threaded apartment: asking for one again says so.
            apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            if (SUCCEEDED(apartment)) {
                ::CoUninitialize();
            }
            return IconLoader::ReadFunction([](const LookRequest&) { return ShortcutLook{}; });
        });
        loader.Request(MakeShortcuts(1));
        WaitForAll(loader);
    }
    // The factory ran on another thread, which already had a single-threaded apartment, since a
    // repeated CoInitializeEx call in the same model returns S_FALSE.
    EXPECT_NE(std::this_thread::get_id(), madeOn);
    EXPECT_EQ(S_FALSE, apartment);
}

TEST_F(IconLoaderTest, ManyCachedShortcutsAreAnnouncedInAFewBatches)
{
    // The first run fills the cache with 1000 entries.
    const std::vector<LookRequest> requests = MakeShortcuts(1000);
    Reads first;
    RunOnce(first, requests);
    ASSERT_EQ(1000u, first.Count());

    Reads second;
    Notes notes;
    std::size_t results = 0;
    {
        IconLoader loader(CacheFile(), notes.Function(), second.Factory());
        loader.Request(requests);
        results = WaitForAll(loader).size();
    }
    EXPECT_EQ(1000u, results);
    EXPECT_EQ(0u, second.Count());
    // 1000 cached results arrive in between 1 and 50 notifications, so they are reported in
    // batches rather than one each.
    EXPECT_GE(notes.count.load(), 1);
    EXPECT_LE(notes.count.load(), 50);
}

struct CacheDamage
{
    const char* name;
    // Edits the raw file bytes in place.
    void (*damage)(std::string& bytes);
};

class IconLoaderDamagedCacheTest : public IconLoaderTest, public testing::WithParamInterface<CacheDamage>
{};

TEST_P(IconLoaderDamagedCacheTest, IsIgnoredLoggedAndRebuilt)
{
    const std::vector<LookRequest> requests = MakeShortcuts(8);
    Reads first;
    RunOnce(first, requests);
    std::string bytes = ModelTest::ReadBytes(CacheFile());
    // Longer than the 28-byte header, so the offsets patched below exist.
    ASSERT_GT(bytes.size(), 28u);
    GetParam().damage(bytes);
    ModelTest::WriteBytes(CacheFile(), bytes);

    Reads second;
    ModelTest::CapturedLog log;
    RunOnce(second, requests);
    // All 8 shortcuts are read again.
    EXPECT_EQ(8u, second.Count());
    EXPECT_NE(std::wstring::npos, log.Text().find(L"Ignored damaged")) << log.Text();

    IconCache rebuilt;
    EXPECT_TRUE(rebuilt.Load(CacheFile()));
    // The loader saved a fresh file holding all 8 entries.
    EXPECT_EQ(8u, rebuilt.EntryCount());
}

// The offsets follow the cache header: 25 lies in the CRC, 1 in the magic word, 4 is the low byte
// of the version, 8 to 11 are the entry count and 12 to 14 the low bytes of the image count.
const CacheDamage kCacheDamages[] = {
    {"Truncated", [](std::string& b) { b.resize(b.size() / 2); }},
    {"FlippedCrcByte", [](std::string& b) { b[25] = static_cast<char>(b[25] ^ 0x10); }},
    {"WrongMagic", [](std::string& b) { b[1] = 'X'; }},
    {"FirstVersion", [](std::string& b) { b[4] = 1; }},
    {"HugeCounts",
     [](std::string& b) {
         b[8] = b[9] = b[10] = b[11] = '\xFF';
         b[12] = b[13] = b[14] = '\xFF';
     }},
};

INSTANTIATE_TEST_SUITE_P(Damages, IconLoaderDamagedCacheTest, testing::ValuesIn(kCacheDamages),
                         [](const testing::TestParamInfo<CacheDamage>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
