// The edge button's drop target on its own: it answers every drag with the link effect,
// tells the button once per drag, and holds the dragged data only while the drag lasts,
// however it ends. (The window with it registered is tested in FormEdgeTests.)

#include "windows/EdgeDropTarget.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// A data object that only counts the references held on it.
class CountedData final : public IDataObject
{
public:
    // Refuses every interface and clears the out pointer; the tests need only the reference count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object lives on the test's stack, so reaching 0 frees nothing; it only shows that every
    // AddRef was matched by a Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++References); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--References); }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    // AddRef calls less Release calls: 1 while a drag holds the data, 0 once it lets go.
    int References = 0;
};

TEST(EdgeDropTargetTest, EveryDragIsAnsweredWithTheLinkEffectAndTellsTheButtonOnce)
{
    int entered = 0;
    // The callback counts how often the target tells the button a drag came in.
    EdgeDropTarget target(nullptr, [&entered] { ++entered; });
    CountedData data;
    // Whatever the source offers, including no effect at all, DragEnter and Drop must answer with
    // the link effect.
    const DWORD proposals[] = {DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_NONE};
    for (DWORD proposed : proposals) {
        SCOPED_TRACE(proposed);
        const int before = entered;
        // The effect is in and out, so it is set back to the proposal before each call.
        DWORD effect = proposed;
        EXPECT_EQ(target.DragEnter(&data, MK_LBUTTON, POINTL{380, 2}, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
        // Moves over the button leave the effect as proposed.
        effect = proposed;
        EXPECT_EQ(target.DragOver(MK_LBUTTON, POINTL{381, 3}, &effect), S_OK);
        EXPECT_EQ(effect, proposed);
        effect = proposed;
        EXPECT_EQ(target.Drop(&data, 0, POINTL{381, 3}, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
        // Enter, over and drop together made exactly one callback.
        EXPECT_EQ(entered, before + 1);
    }
}

TEST(EdgeDropTargetTest, TheDraggedDataIsHeldOnlyUntilTheDragEndsHoweverItEnds)
{
    struct Case
    {
        const char* Name;
        bool EnterFails;
        // How the drag ends; the data pointer is there for Drop.
        std::function<void(EdgeDropTarget&, IDataObject*)> End;
    };
    const std::vector<Case> cases = {
        {"left", false, [](EdgeDropTarget& target, IDataObject*) { EXPECT_EQ(target.DragLeave(), S_OK); }},
        {"dropped", false,
         [](EdgeDropTarget& target, IDataObject* data) {
             DWORD effect = DROPEFFECT_COPY;
             EXPECT_EQ(target.Drop(data, 0, POINTL{0, 0}, &effect), S_OK);
         }},
        {"the window went", false, [](EdgeDropTarget& target, IDataObject*) { target.Revoke(); }},
        // The guard answers the failure and the target forgets the drag.
        {"the button's answer failed", true, [](EdgeDropTarget&, IDataObject*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CountedData data;
        // In the last case the callback throws; DragEnter must turn that into a failing HRESULT
        // and no effect rather than let it leave the call.
        EdgeDropTarget target(nullptr, [&c] {
            if (c.EnterFails)
                throw std::runtime_error("the panel is gone");
        });
        DWORD effect = DROPEFFECT_COPY;
        const HRESULT entered = target.DragEnter(&data, MK_LBUTTON, POINTL{0, 0}, &effect);
        if (c.EnterFails) {
            EXPECT_NE(entered, S_OK);
            EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
        } else {
            EXPECT_EQ(entered, S_OK);
            // While the drag lasts the target keeps this very object and one reference on it.
            EXPECT_EQ(target.DragData(), &data);
            EXPECT_EQ(data.References, 1);
        }
        c.End(target, &data);
        // After every ending, the failed enter included, no pointer and no reference remain.
        EXPECT_EQ(target.DragData(), nullptr);
        EXPECT_EQ(data.References, 0);
    }
}

} // namespace
