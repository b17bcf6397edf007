#pragma once
// Move-only owners of Win32 handles. Each owner is named after the call that frees its
// handle, converts to nothing implicitly (use get()) and frees what it holds on
// destruction, reset() and move assignment.

#include <windows.h>

#include <utility>

namespace Forms {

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
// previous one back on destruction (a DC must not be deleted with our objects in it).
class ScopedSelectObject
{
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) noexcept
        : mDc(dc)
        , mOld(object != nullptr ? ::SelectObject(dc, object) : nullptr)
    {}
    ~ScopedSelectObject()
    {
        if (mOld != nullptr && mOld != HGDI_ERROR) {
            ::SelectObject(mDc, mOld);
        }
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC mDc;
    HGDIOBJ mOld;
};

} // namespace Forms
