// Measures a full panel paint of 6 groups x 30 shortcuts and of 50 groups x 100
// shortcuts into an off-screen 1920 x 1080 DIB, the repaint of one cell (what a hover
// costs), and GetLinkIndexByPos over every pixel of a 100-shortcut group. Every item has
// its images and name handed over as the icon loader would, a few distinct images shared
// by many items like on a real panel (about 90 for 5,000 items). Prints medians; it
// asserts nothing and is not a test.

#include "forms/Bitmap.h"
#include "forms/IniFile.h"
#include "model/ShellUtil.h"
#include "model/TilebayModel.h"
#include "toolkit/Handles.h"
#include "views/DragDropManager.h"
#include "views/GroupGeometry.h"
#include "views/IconAtlas.h"
#include "views/LinkGroupView.h"
#include "views/StretchedBackgrounds.h"
#include "views/TilebayView.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the performance counter in milliseconds from an arbitrary origin, so only the difference
// between two calls means anything. The frequency is fixed while the system runs, so the
// function-local static queries it once, on the first call.
double NowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes the samples by value so sorting leaves the caller's vector in measurement order. With an
// even count it picks the upper of the two middle values. It returns index 7 of 15 samples and
// index 25 of 51. An empty vector gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The group views keep raw pointers to the atlas, the backgrounds, the drag manager and model
// groups, all declared before groups and so destroyed after it. view.mChildren also points into
// groups, so both benchmarks empty it before the Panel goes out of scope.
struct Panel
{
    IconAtlas atlas;
    StretchedBackgrounds backgrounds;
    TilebayModel model;
    TilebayView view;
    DragDropManager drag;
    std::vector<std::unique_ptr<LinkGroupView>> groups;
};

// A model folder with `groups` groups of `items` shortcuts (copies of one real link).
void BuildModel(Panel& panel, const std::wstring& data, const std::wstring& link, int groups, int items)
{
    fs::create_directories(data);
    {
        // Writes a group list with a count of zero so Load starts from an empty model. The inner
        // scope ends the IniFile object before the model reads the folder.
        Forms::IniFile list(data + L"\\groups.txt");
        list.WriteInteger(L"Group", L"Count", 0);
    }
    panel.model.SetFolder(data);
    panel.model.Load();
    for (int g = 0; g < groups; ++g) {
        LinkGroupModel* group = panel.model.AddGroup(L"group" + std::to_wstring(g));
        // Lays groups out five per row, 370 px apart across and 30 px down: group 7 lands at X 40
        // + 2 * 370 = 780, Y 40 + 1 * 30 = 70. Every group with g % 3 == 2 is small, and g % 3 ==
        // 1 shows its title, so sizes and title states are mixed.
        group->mSettings.X = 40 + (g % 5) * 370;
        group->mSettings.Y = 40 + (g / 5) * 30;
        group->mSettings.Column = 5;
        group->mSettings.IsLarge = g % 3 != 2;
        group->mSettings.IsTitleVisible = g % 3 == 1;
        group->mSettings.Save();
        for (int i = 0; i < items; ++i) {
            // Each shortcut is a copy of the one real link, placed in the group's own folder.
            // FALSE lets CopyFileW overwrite a file of that name.
            const std::wstring name = group->mPath + L"\\item" + std::to_wstring(i) + L".lnk";
            ::CopyFileW(link.c_str(), name.c_str(), FALSE);
            group->AppendLink(name);
        }
        group->SaveLinks();
    }
    panel.view.SetDragDropManager(&panel.drag);
    panel.view.SetRect(RECT{0, 0, 1920, 1080});
    for (auto& group : panel.model.mGroups) {
        // Ownership stays in panel.groups, and the view's child list holds only the raw pointer.
        // All views share the panel's atlas, backgrounds and drag manager.
        auto v = std::make_unique<LinkGroupView>();
        v->mModel = group.get();
        v->mAtlas = &panel.atlas;
        v->mBackgrounds = &panel.backgrounds;
        v->LoadModel();
        v->SetDragDropManager(&panel.drag);
        panel.view.mChildren.push_back(v.get());
        panel.groups.push_back(std::move(v));
    }
    panel.view.UpdateLayout();
}

// An off-screen DIB selected into a memory DC. The destructor puts the DC's original object back
// first. dc is declared after bitmap, so the DC is deleted before the bitmap it held.
struct Surface
{
    Surface(int w, int h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down, so row 0 is the top of the screen area.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        dc.reset(::CreateCompatibleDC(nullptr));
        old = ::SelectObject(dc.get(), bitmap.get());
    }
    ~Surface() { ::SelectObject(dc.get(), old); }
    Orvel::Common::UniqueBitmap bitmap;
    Orvel::Common::UniqueHdc dc;
    HGDIOBJ old;
};

// An opaque-bodied icon with a soft edge, different per seed.
std::shared_ptr<const Forms::PixelImage> FakeIcon(int size, int seed)
{
    // Pixels are 0xAARRGGBB with each colour scaled by alpha, so colours are premultiplied. A 2 px
    // border gets alpha 0x60 and the body 0xFF. Red follows x, green follows y, and the seed
    // shifts all three channels.
    auto image = std::make_shared<Forms::PixelImage>();
    image->Width = size;
    image->Height = size;
    image->Pixels.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            const std::uint32_t a = edge ? 0x60 : 0xFF;
            const std::uint32_t r = ((x * 8 + seed * 29) & 0xFF) * a / 255;
            const std::uint32_t g = ((y * 8 + seed * 53) & 0xFF) * a / 255;
            const std::uint32_t b = ((seed * 97) & 0xFF) * a / 255;
            image->Pixels[static_cast<std::size_t>(y) * size + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return image;
}

// Hands every item its look: distinct images for about one item in 55, shared.
void HandOverLooks(Panel& panel)
{
    // The number of distinct images depends on the total item count. 6 x 30 = 180 items gives
    // max(6, 3) = 6, and 5,000 items give 5000 / 55 = 90.
    int total = 0;
    for (auto& group : panel.model.mGroups)
        total += static_cast<int>(group->mLinks.size());
    const int distinct = std::max(6, total / 55);
    std::vector<ShortcutLook> looks(distinct);
    for (int k = 0; k < distinct; ++k) {
        looks[k].Large = FakeIcon(32, k);
        looks[k].Small = FakeIcon(16, k);
    }
    int n = 0;
    for (auto& group : panel.model.mGroups)
        for (auto& item : group->mLinks) {
            // Stepping by 7 scatters neighbouring items over the images. Since 7 shares no factor
            // with 6 or 90, every image gets used. The copied look keeps the shared image
            // pointers, and only the name is new per item.
            ShortcutLook look = looks[(n * 7) % distinct];
            look.Name = L"Shortcut number " + std::to_wstring(n);
            item->SetLook(look);
            ++n;
        }
    std::printf("  %d items share %d distinct images of each size\n", n, distinct);
}

void PaintBenchmark(const std::wstring& root, const std::wstring& link, const Forms::Bitmap& background,
                    const Forms::Bitmap& groupBackground, int groups, int items)
{
    Panel panel;
    const double built = NowMs();
    // Each size builds its own model in its own folder, Data6 or Data50.
    BuildModel(panel, root + L"\\Data" + std::to_wstring(groups), link, groups, items);
    std::printf("%d groups x %d shortcuts: model and views built in %.0f ms\n", groups, items,
                NowMs() - built);
    HandOverLooks(panel);
    panel.view.mBackground = &background;
    for (auto& g : panel.groups)
        g->mBackground = &groupBackground;

    Surface surface(1920, 1080);
    const RECT all{0, 0, 1920, 1080};
    // GdiFlush after each paint pushes GDI's batched work out before the clock is read, so its
    // cost lands in the sample.
    const double first = NowMs();
    panel.view.Paint(surface.dc.get(),
                     all); // copies each distinct image in once, stretches the backgrounds once
    ::GdiFlush();
    std::printf("  first paint (fills the atlas and the background caches): %.1f ms\n", NowMs() - first);
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        const double start = NowMs();
        panel.view.Paint(surface.dc.get(), all);
        ::GdiFlush();
        times.push_back(NowMs() - start);
    }
    std::printf("  full panel paint, median of 15: %.2f ms\n", Median(times));

    // Where the time goes: the panel background alone, and the groups alone.
    std::vector<IElementView*> children;
    // Swapping the children out and clearing mNoGroupText leaves the view only its background to
    // paint. The second swap hands the same children back.
    children.swap(panel.view.mChildren);
    panel.view.mNoGroupText.clear();
    times.clear();
    for (int run = 0; run < 15; ++run) {
        const double start = NowMs();
        panel.view.Paint(surface.dc.get(), all);
        ::GdiFlush();
        times.push_back(NowMs() - start);
    }
    children.swap(panel.view.mChildren);
    std::printf("    of which the panel background, median of 15: %.2f ms\n", Median(times));
    times.clear();
    for (int run = 0; run < 15; ++run) {
        // Paints each group directly with the whole panel as its rect, bypassing the view, so
        // every group is drawn even where another covers it.
        const double start = NowMs();
        for (auto& g : panel.groups)
            g->Paint(surface.dc.get(), all);
        ::GdiFlush();
        times.push_back(NowMs() - start);
    }
    std::printf("    every group painted whole, none hidden, median of 15: %.2f ms\n", Median(times));

    // What a hover costs: the window invalidates one cell of the topmost group, and the
    // panel paints through that clip.
    LinkGroupView& top = *panel.groups.back();
    // The cell of the group's first item, computed from the group rect, the item rect and the cell
    // size.
    const RECT cell = GroupGeometry::PaintCellRect(top.GetRect(), top.mItemRects[0],
                                                   GroupGeometry::CellSize{top.mCellWidth, top.mCellHeight});
    Orvel::Common::UniqueRegion clip(::CreateRectRgnIndirect(&cell));
    times.clear();
    // The clip is selected before each paint and removed after it, so only this paint is limited
    // to the cell.
    for (int run = 0; run < 51; ++run) {
        const double start = NowMs();
        ::SelectClipRgn(surface.dc.get(), clip.get());
        panel.view.Paint(surface.dc.get(), cell);
        ::SelectClipRgn(surface.dc.get(), nullptr);
        ::GdiFlush();
        times.push_back(NowMs() - start);
    }
    std::printf("  one-cell repaint, median of 51: %.3f ms\n", Median(times));
    // Empties the child list before the Panel destroys the group views it points to.
    panel.view.mChildren.clear();
}

void HitTestBenchmark(const std::wstring& root, const std::wstring& link)
{
    Panel panel;
    // One group of 100 shortcuts, laid out but never painted and given no looks.
    BuildModel(panel, root + L"\\DataHit", link, 1, 100);
    LinkGroupView& group = *panel.groups[0];
    const RECT r = group.GetRect();
    long long calls = 0;
    long long hits = 0;
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        const double start = NowMs();
        // The counters restart every sweep, so the printed counts are those of the last one: width
        // x height calls.
        calls = 0;
        hits = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                // Any non-negative index counts as a hit; the out flag is not used here.
                bool after = false;
                if (group.GetLinkIndexByPos(POINT{x, y}, after) >= 0)
                    ++hits;
                ++calls;
            }
        times.push_back(NowMs() - start);
    }
    const double median = Median(times);
    std::printf(
        "GetLinkIndexByPos over every pixel of a 100-shortcut group (%ld x %ld, %lld calls, %lld inside):\n",
        r.right - r.left, r.bottom - r.top, calls, hits);
    std::printf("  median of 7 sweeps: %.1f ms, %.3f us per call\n", median,
                1000.0 * median / static_cast<double>(calls));
    panel.view.mChildren.clear();
}

} // namespace

// Initialises COM on this thread before the shell link is made. All files go under a temp folder
// named with the process id, so concurrent runs never share data.
int wmain()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring root =
        std::wstring(temp) + L"pellora-views-benchmark-" + std::to_wstring(::GetCurrentProcessId());
    fs::create_directories(root);
    const std::wstring target = root + L"\\target.txt";
    // A one-character file gives the shell link a real target.
    std::ofstream(fs::path(target)) << "x";
    const std::wstring link = root + L"\\item.lnk";
    // A negative result means no link was made, and the benchmark stops with exit code 1.
    if (CreateLinkFromPath(link, target) < 0) {
        std::printf("could not create a shell link\n");
        return 1;
    }

    Forms::Bitmap background;
    background.SetSize(1920, 1080);
    Forms::Bitmap groupBackground;
    groupBackground.SetSize(31, 436);

    PaintBenchmark(root, link, background, groupBackground, 6, 30);
    PaintBenchmark(root, link, background, groupBackground, 50, 100);
    HitTestBenchmark(root, link);

    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ignored;
    fs::remove_all(root, ignored);
    ::CoUninitialize();
    return 0;
}
