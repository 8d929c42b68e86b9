/*
 * Binds the steps of placeImeWindows and windowsVersionText to the Windows API. A caret rectangle
 * goes from the registrar's view to its native window handle, then through Win32Ime to the
 * input-method manager; the version text comes from probing minimum versions.
 */
#if defined(_WIN32)

#include "caretmend_plugin/src/windows/windows_caret_backend.h"

#include "caretmend_plugin/src/windows/ime_placement.h"

// clang-format off
#include <windows.h>
#include <imm.h>
// clang-format on

namespace caretmend {
namespace {

// The header spells these values out so that it needs no Windows headers; a mismatch stops the
// build here.
static_assert(kCompositionPointStyle == CFS_POINT);
static_assert(kCandidateExcludeStyle == CFS_EXCLUDE);

// The Windows functions behind placeImeWindows.
struct Win32Ime
{
    using Window = HWND;

    // Climbs from a child view to its top-level window, whose input context is the one fetched and
    // released.
    HWND rootWindow(HWND window) { return GetAncestor(window, GA_ROOT); }
    HIMC getContext(HWND window) { return ImmGetContext(window); }
    void setCaretPos(const ImePoint &point) { SetCaretPos(point.x, point.y); }

    void setCompositionWindow(HIMC context, const CompositionPlacement &placement)
    {
        COMPOSITIONFORM form {};
        form.dwStyle = placement.style;
        form.ptCurrentPos = POINT {placement.point.x, placement.point.y};
        ImmSetCompositionWindow(context, &form);
    }

    void setCandidateWindow(HIMC context, const CandidatePlacement &placement)
    {
        CANDIDATEFORM form {};
        form.dwIndex = placement.index;
        form.dwStyle = placement.style;
        form.ptCurrentPos = POINT {placement.point.x, placement.point.y};
        // With the exclude style this is the area the candidate list must not cover: a caret with
        // left 10, top 20, right 12 and bottom 40 gives the point (10, 40) and keeps the whole
        // rectangle free.
        form.rcArea
            = RECT {placement.area.left, placement.area.top, placement.area.right, placement.area.bottom};
        ImmSetCandidateWindow(context, &form);
    }

    void releaseContext(HWND window, HIMC context) { ImmReleaseContext(window, context); }
};

bool isWindowsVersionAtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW info {};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    info.wServicePackMajor = 0;
    DWORDLONG mask = 0;
    // The fields are compared in order of weight, minor only when major is equal, so version 10.0
    // satisfies "at least 6.2" although 0 is less than 2.
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask)
        != FALSE;
}

} // namespace

std::unique_ptr<CaretBackend> createCaretBackend(CorvanePluginRegistrar *registrar)
{
    return std::make_unique<WindowsCaretBackend>(registrar);
}

WindowsCaretBackend::WindowsCaretBackend(CorvanePluginRegistrar *registrar)
    : _registrar(registrar)
{ }

void WindowsCaretBackend::setCompositionWindow(const CaretRect &rect)
{
    // Asked for on each call rather than stored; a missing callback, view or window handle all end
    // as a null window.
    CorvanePluginView *view = _registrar->view != nullptr ? _registrar->view(_registrar) : nullptr;
    HWND window = view != nullptr && view->native_window != nullptr
        ? static_cast<HWND>(view->native_window(view))
        : nullptr;
    // A host without a window has no input-method context to move.
    if (window == nullptr)
        return;
    Win32Ime ime;
    placeImeWindows(ime, window, rect);
}

std::string WindowsCaretBackend::platformVersion()
{
    return windowsVersionText([](DWORD major, DWORD minor) { return isWindowsVersionAtLeast(major, minor); });
}

} // namespace caretmend

#endif
