#pragma once
// Move-only owners of Win32 handles and scopes. Each owner frees with one call (named in
// its trait or beside its declaration), converts to nothing implicitly (use get()) and
// frees what it holds on destruction, reset() and move assignment. They live at the
// bottom layer so that every layer, the log included, can own its handles through them.

#include <windows.h>
#include <ole2.h>

#include <utility>

namespace Orvel::Common {

template <typename Traits>
class UniqueHandle
{
public:
    using pointer = typename Traits::pointer;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(pointer handle) noexcept
        : mHandle(handle)
    {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    UniqueHandle(UniqueHandle&& other) noexcept
        : mHandle(other.release())
    {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }

    pointer get() const noexcept { return mHandle; }

    // Gives up ownership without freeing.
    pointer release() noexcept { return std::exchange(mHandle, Traits::invalid()); }

    // Frees the held handle (if any) and takes the new one.
    void reset(pointer handle = Traits::invalid()) noexcept
    {
        pointer old = std::exchange(mHandle, handle);
        if (old != Traits::invalid()) {
            Traits::close(old);
        }
    }

    // Frees the held handle and gives the address to fill, for a call that returns its
    // handle through an out parameter.
    pointer* put() noexcept
    {
        reset();
        return &mHandle;
    }

    explicit operator bool() const noexcept { return mHandle != Traits::invalid(); }

private:
    pointer mHandle = Traits::invalid();
};

namespace HandleTraits {

template <typename H>
struct GdiObject
{
    using pointer = H;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DeleteObject(h); }
};

struct DeleteDc
{
    using pointer = HDC;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DeleteDC(h); }
};

struct DestroyIcon
{
    using pointer = HICON;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DestroyIcon(h); }
};

struct DestroyMenu
{
    using pointer = HMENU;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DestroyMenu(h); }
};

struct DestroyWindow
{
    using pointer = HWND;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::DestroyWindow(h); }
};

struct RegCloseKey
{
    using pointer = HKEY;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::RegCloseKey(h); }
};

// Kernel objects whose "no handle" value is null (mutex, event, process, thread).
struct CloseHandle
{
    using pointer = HANDLE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::CloseHandle(h); }
};

// CreateFileW reports failure with INVALID_HANDLE_VALUE, not null.
struct CloseFileHandle
{
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) noexcept { ::CloseHandle(h); }
};

struct FindClose
{
    using pointer = HANDLE;
    static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) noexcept { ::FindClose(h); }
};

struct FreeLibrary
{
    using pointer = HMODULE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::FreeLibrary(h); }
};

struct UnhookWindowsHookEx
{
    using pointer = HHOOK;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::UnhookWindowsHookEx(h); }
};

// Memory the shell and COM hand out (paths, names, item ID lists).
template <typename T>
struct CoTaskMemFree
{
    using pointer = T*;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer h) noexcept { ::CoTaskMemFree(const_cast<void*>(static_cast<const void*>(h))); }
};

} // namespace HandleTraits

using UniqueHdc = UniqueHandle<HandleTraits::DeleteDc>;              // DeleteDC
using UniqueBitmap = UniqueHandle<HandleTraits::GdiObject<HBITMAP>>; // DeleteObject
using UniqueBrush = UniqueHandle<HandleTraits::GdiObject<HBRUSH>>;   // DeleteObject
using UniquePen = UniqueHandle<HandleTraits::GdiObject<HPEN>>;       // DeleteObject
using UniqueFont = UniqueHandle<HandleTraits::GdiObject<HFONT>>;     // DeleteObject
using UniqueRegion = UniqueHandle<HandleTraits::GdiObject<HRGN>>;    // DeleteObject
using UniqueIcon = UniqueHandle<HandleTraits::DestroyIcon>;          // DestroyIcon
using UniqueMenu = UniqueHandle<HandleTraits::DestroyMenu>;          // DestroyMenu
using UniqueWindow = UniqueHandle<HandleTraits::DestroyWindow>;      // DestroyWindow
using UniqueHkey = UniqueHandle<HandleTraits::RegCloseKey>;          // RegCloseKey
using UniqueHandleObject = UniqueHandle<HandleTraits::CloseHandle>;  // CloseHandle
using UniqueFile = UniqueHandle<HandleTraits::CloseFileHandle>;      // CloseHandle
using UniqueFindHandle = UniqueHandle<HandleTraits::FindClose>;      // FindClose
using UniqueModule = UniqueHandle<HandleTraits::FreeLibrary>;        // FreeLibrary
using UniqueHook = UniqueHandle<HandleTraits::UnhookWindowsHookEx>;  // UnhookWindowsHookEx
template <typename T>
using UniqueTaskMem = UniqueHandle<HandleTraits::CoTaskMemFree<T>>; // CoTaskMemFree

// A window's device context from GetDC/GetWindowDC, given back with ReleaseDC for the
// same window.
class UniqueWindowDc
{
public:
    UniqueWindowDc() noexcept = default;
    UniqueWindowDc(HWND window, HDC dc) noexcept
        : mWindow(window)
        , mDc(dc)
    {}
    ~UniqueWindowDc() { reset(); }

    // GetDC(window); a null window gives the screen's context.
    static UniqueWindowDc FromWindow(HWND window) noexcept { return {window, ::GetDC(window)}; }

    UniqueWindowDc(const UniqueWindowDc&) = delete;
    UniqueWindowDc& operator=(const UniqueWindowDc&) = delete;
    UniqueWindowDc(UniqueWindowDc&& other) noexcept
        : mWindow(std::exchange(other.mWindow, nullptr))
        , mDc(std::exchange(other.mDc, nullptr))
    {}
    UniqueWindowDc& operator=(UniqueWindowDc&& other) noexcept
    {
        if (this != &other) {
            reset();
            mWindow = std::exchange(other.mWindow, nullptr);
            mDc = std::exchange(other.mDc, nullptr);
        }
        return *this;
    }

    HDC get() const noexcept { return mDc; }
    HWND window() const noexcept { return mWindow; }
    explicit operator bool() const noexcept { return mDc != nullptr; }

    void reset() noexcept
    {
        if (mDc != nullptr) {
            ::ReleaseDC(mWindow, mDc);
        }
        mDc = nullptr;
        mWindow = nullptr;
    }

private:
    HWND mWindow = nullptr;
    HDC mDc = nullptr;
};

// Selects a GDI object into a device context for the life of this object and selects the
// previous one back on destruction (a DC must not be deleted with our objects in it). To
// select another object into the same context, reset() the old selection first: a new
// one made while the old one holds would take the old object as the one to give back.
class ScopedSelectObject
{
public:
    ScopedSelectObject() noexcept = default;
    ScopedSelectObject(HDC dc, HGDIOBJ object) noexcept
        : mDc(dc)
        , mOld(object != nullptr ? ::SelectObject(dc, object) : nullptr)
    {
        if (mOld == HGDI_ERROR) {
            mOld = nullptr;
        }
    }
    ~ScopedSelectObject() { reset(); }

    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;
    ScopedSelectObject(ScopedSelectObject&& other) noexcept
        : mDc(std::exchange(other.mDc, nullptr))
        , mOld(std::exchange(other.mOld, nullptr))
    {}
    ScopedSelectObject& operator=(ScopedSelectObject&& other) noexcept
    {
        if (this != &other) {
            reset();
            mDc = std::exchange(other.mDc, nullptr);
            mOld = std::exchange(other.mOld, nullptr);
        }
        return *this;
    }

    explicit operator bool() const noexcept { return mOld != nullptr; }

    // Selects the previous object back now.
    void reset() noexcept
    {
        if (mOld != nullptr) {
            ::SelectObject(mDc, mOld);
        }
        mDc = nullptr;
        mOld = nullptr;
    }

private:
    HDC mDc = nullptr;
    HGDIOBJ mOld = nullptr;
};

// RestoreDC: the state SaveDC took of a device context (selected objects, clip region,
// colours, modes, origins), put back when the owner ends. Owners of one context end in the
// reverse order of their start, as the states nest.
class UniqueSavedDc
{
public:
    UniqueSavedDc() noexcept = default;
    explicit UniqueSavedDc(HDC dc) noexcept
        : mDc(dc)
        , mState(dc != nullptr ? ::SaveDC(dc) : 0)
    {}
    ~UniqueSavedDc() { reset(); }

    UniqueSavedDc(const UniqueSavedDc&) = delete;
    UniqueSavedDc& operator=(const UniqueSavedDc&) = delete;
    UniqueSavedDc(UniqueSavedDc&& other) noexcept
        : mDc(std::exchange(other.mDc, nullptr))
        , mState(std::exchange(other.mState, 0))
    {}
    UniqueSavedDc& operator=(UniqueSavedDc&& other) noexcept
    {
        if (this != &other) {
            reset();
            mDc = std::exchange(other.mDc, nullptr);
            mState = std::exchange(other.mState, 0);
        }
        return *this;
    }

    // False when SaveDC failed: nothing will be restored.
    explicit operator bool() const noexcept { return mState != 0; }

    void reset() noexcept
    {
        if (mState != 0) {
            ::RestoreDC(mDc, mState);
        }
        mDc = nullptr;
        mState = 0;
    }

private:
    HDC mDc = nullptr;
    int mState = 0;
};

// EndPaint: a window's paint from BeginPaint on. Ends the paint on every way out, or the
// window would ask to be painted again and again.
class UniquePaint
{
public:
    UniquePaint() noexcept = default;
    explicit UniquePaint(HWND window) noexcept
        : mWindow(window)
    {
        if (::BeginPaint(window, &mPaint) == nullptr) {
            mWindow = nullptr;
        }
    }
    ~UniquePaint() { reset(); }

    UniquePaint(const UniquePaint&) = delete;
    UniquePaint& operator=(const UniquePaint&) = delete;
    UniquePaint(UniquePaint&& other) noexcept
        : mWindow(std::exchange(other.mWindow, nullptr))
        , mPaint(std::exchange(other.mPaint, PAINTSTRUCT{}))
    {}
    UniquePaint& operator=(UniquePaint&& other) noexcept
    {
        if (this != &other) {
            reset();
            mWindow = std::exchange(other.mWindow, nullptr);
            mPaint = std::exchange(other.mPaint, PAINTSTRUCT{});
        }
        return *this;
    }

    // Null when BeginPaint failed.
    HDC dc() const noexcept { return mPaint.hdc; }
    // The part of the window to paint, in client coordinates.
    const RECT& rect() const noexcept { return mPaint.rcPaint; }
    explicit operator bool() const noexcept { return mWindow != nullptr; }

    void reset() noexcept
    {
        if (mWindow != nullptr) {
            ::EndPaint(mWindow, &mPaint);
        }
        mWindow = nullptr;
        mPaint = PAINTSTRUCT{};
    }

private:
    HWND mWindow = nullptr;
    PAINTSTRUCT mPaint{};
};

// ReleaseStgMedium: the storage medium IDataObject::GetData fills. An empty owner holds
// the null medium, which needs no release.
class UniqueStgMedium
{
public:
    UniqueStgMedium() noexcept = default;
    ~UniqueStgMedium() { reset(); }

    UniqueStgMedium(const UniqueStgMedium&) = delete;
    UniqueStgMedium& operator=(const UniqueStgMedium&) = delete;
    UniqueStgMedium(UniqueStgMedium&& other) noexcept
        : mMedium(std::exchange(other.mMedium, STGMEDIUM{}))
    {}
    UniqueStgMedium& operator=(UniqueStgMedium&& other) noexcept
    {
        if (this != &other) {
            reset();
            mMedium = std::exchange(other.mMedium, STGMEDIUM{});
        }
        return *this;
    }

    const STGMEDIUM& get() const noexcept { return mMedium; }
    explicit operator bool() const noexcept { return mMedium.tymed != TYMED_NULL; }

    // Releases what is held and gives the medium to fill. A failed GetData hands over
    // nothing: call release() then, so that nothing it may have written is released.
    STGMEDIUM* put() noexcept
    {
        reset();
        return &mMedium;
    }

    // Gives up the medium without releasing it.
    STGMEDIUM release() noexcept { return std::exchange(mMedium, STGMEDIUM{}); }

    void reset() noexcept
    {
        if (mMedium.tymed != TYMED_NULL) {
            ::ReleaseStgMedium(&mMedium);
        }
        mMedium = STGMEDIUM{};
    }

private:
    STGMEDIUM mMedium{};
};

} // namespace Orvel::Common
