// The window of class "TarvionWindow" with a WGL OpenGL 3.3 core context, and its modes.
#include "platform/system/window.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/base/win32/wide.h"
#include "platform/system/win32/window_internal.h"

namespace plat {

namespace {

// The same class name that instance.cpp searches for when it looks for a holder's window, so the
// two must stay equal.
constexpr wchar_t kClassName[] = L"TarvionWindow";
// Used both to create the window and to turn client sizes into outer sizes, so frame sizes
// computed here match the window's windowed frame.
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;

// WGL_ARB_create_context (wglext.h would drag in the 1.1 gl.h for its types).
constexpr int kWglContextMajorVersion = 0x2091;
constexpr int kWglContextMinorVersion = 0x2092;
// The attribute names are paired with values in createContext's list, which ends at a 0.
constexpr int kWglContextProfileMask = 0x9126;
constexpr int kWglContextCoreProfileBit = 0x0001;
using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);
using SwapIntervalExt = BOOL(WINAPI*)(int);

// The program has one window; its device and rendering contexts live beside it.
HDC deviceContext = nullptr;
HGLRC glContext = nullptr;
// Null when the driver lacks the extension; glSetSwapInterval then returns false and
// hasSwapIntervalControl reports no control.
SwapIntervalExt swapIntervalExt = nullptr;

// Why the last window could not be made (windowFailureDetail).
std::string failureDetail;

// The failing step and the system's error code for it, read before anything else can change it.
std::string failedWith(const char* step) {
    // Called right after the failing call and before releaseWindow, whose DestroyWindow could
    // overwrite the last error.
    return std::string(step) + " (error " + std::to_string(GetLastError()) + ")";
}

HWND hwnd(void* window) { return static_cast<HWND>(window); }

// wglGetProcAddress answers some unknown names with small sentinel values.
bool usable(PROC p) {
    // Values 0 through 3 and all bits set count as no function, as well as null.
    const auto v = reinterpret_cast<uintptr_t>(p);
    return !(v <= 3 || v == ~uintptr_t(0));
}

void registerWindowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // With its own device context, the window keeps the DC fetched once by GetDC and the pixel
    // format set on it for the whole life of deviceContext.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = win32::windowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // A failure (the class is already there) shows up, if at all, in CreateWindowExW.
    RegisterClassExW(&wc);
}

bool setPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    // ChoosePixelFormat returns the closest format the driver has, which may differ from 32-bit
    // colour and a 24-bit depth buffer.
    const int format = ChoosePixelFormat(dc, &pfd);
    return format != 0 && SetPixelFormat(dc, format, &pfd);
}

// A 3.3 core context when the driver has one; else the context the pixel format gives, so
// that the loader's version check can name the real problem. Null when there is none.
HGLRC createContext(HDC dc) {
    // wglGetProcAddress needs a current context, so a plain context is made current first just to
    // look up wglCreateContextAttribsARB.
    HGLRC legacy = wglCreateContext(dc);
    if (!legacy) return nullptr;
    if (!wglMakeCurrent(dc, legacy)) {
        wglDeleteContext(legacy);
        return nullptr;
    }
    PROC proc = wglGetProcAddress("wglCreateContextAttribsARB");
    if (!usable(proc)) return legacy;
    const auto createAttribs = reinterpret_cast<CreateContextAttribs>(reinterpret_cast<void*>(proc));
    // Name and value pairs asking for version 3.3 with the core profile, closed by 0.
    const int attributes[] = {kWglContextMajorVersion, 3, kWglContextMinorVersion, 3,
                              kWglContextProfileMask, kWglContextCoreProfileBit, 0};
    HGLRC core = createAttribs(dc, nullptr, attributes);
    // The core context replaces the plain one only once it is current; otherwise the plain one is
    // made current again, and if even that fails it is deleted and null is returned.
    if (core && wglMakeCurrent(dc, core)) {
        wglDeleteContext(legacy);
        return core;
    }
    if (core) wglDeleteContext(core);
    return wglMakeCurrent(dc, legacy) ? legacy : (wglDeleteContext(legacy), nullptr);
}

void releaseWindow(HWND window) {
    // The failure paths of createGlWindow and destroyGlWindow all come here; clearing
    // deviceContext makes swapWindow do nothing afterwards.
    if (deviceContext) ReleaseDC(window, deviceContext);
    deviceContext = nullptr;
    DestroyWindow(window);
}

RECT outerRect(const Rect& client) {
    RECT r{client.x, client.y, client.x + client.w, client.y + client.h};
    // The rectangle grows by the frame and caption of the windowed style with no menu; if the
    // frame were 8 pixels and the caption 31, {0,0,800,600} would become {-8,-31,808,608}.
    AdjustWindowRect(&r, kWindowedStyle, FALSE);
    return r;
}

MONITORINFO monitorInfo(void* window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(hwnd(window), MONITOR_DEFAULTTOPRIMARY);
    // A cbSize of 0 marks failure, and callers then return an empty Rect.
    if (!monitor || !GetMonitorInfoW(monitor, &info)) info.cbSize = 0;
    return info;
}

// A RECT of {100,50,900,650} becomes x 100, y 50, w 800, h 600.
Rect fromRect(const RECT& r) { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

void* createGlWindow(const char* title, int32_t w, int32_t h, WindowFailure* failure) {
    WindowFailure ignored = WindowFailure::None;
    if (!failure) failure = &ignored;
    *failure = WindowFailure::None;
    failureDetail.clear();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Registered again on each call; a repeated registration fails quietly and the existing class
    // is used.
    registerWindowClass(instance);
    // The outer size is derived from the wanted client size, so the drawable area comes out w by
    // h.
    const RECT outer = outerRect(Rect{0, 0, w, h});
    HWND window = CreateWindowExW(0, kClassName, win32::toWide(title ? title : "").c_str(), kWindowedStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) {
        failureDetail = failedWith("CreateWindowExW failed");
        *failure = WindowFailure::Window;
        return nullptr;
    }
    deviceContext = GetDC(window);
    if (!deviceContext || !setPixelFormat(deviceContext)) {
        failureDetail = failedWith(deviceContext ? "no OpenGL pixel format could be set" : "GetDC failed");
        releaseWindow(window);
        *failure = WindowFailure::PixelFormat;
        return nullptr;
    }
    // Leaves the returned context current on deviceContext, which the wglSwapIntervalEXT lookup
    // below relies on.
    glContext = createContext(deviceContext);
    if (!glContext) {
        failureDetail = failedWith("no OpenGL context could be made current");
        releaseWindow(window);
        *failure = WindowFailure::Context;
        return nullptr;
    }
    PROC swap = wglGetProcAddress("wglSwapIntervalEXT");
    swapIntervalExt = usable(swap) ? reinterpret_cast<SwapIntervalExt>(reinterpret_cast<void*>(swap)) : nullptr;
    return window;
}

std::string windowFailureDetail() { return failureDetail; }

void destroyGlWindow(void* window) {
    if (!window) return;
    // The context is unbound before it is deleted.
    wglMakeCurrent(nullptr, nullptr);
    if (glContext) wglDeleteContext(glContext);
    glContext = nullptr;
    swapIntervalExt = nullptr;
    releaseWindow(hwnd(window));
}

void* glProcAddress(const char* name) {
    if (!name) return nullptr;
    PROC p = wglGetProcAddress(name);
    // Functions from OpenGL 1.1 are not returned by wglGetProcAddress, so the name is looked up in
    // opengl32.dll's exports next.
    if (usable(p)) return reinterpret_cast<void*>(p);
    // OpenGL 1.1 names come from opengl32.dll itself, which is already loaded.
    HMODULE gl = GetModuleHandleW(L"opengl32.dll");
    return gl ? reinterpret_cast<void*>(GetProcAddress(gl, name)) : nullptr;
}

bool glSetSwapInterval(int32_t interval) {
    if (!wglGetCurrentContext() || !swapIntervalExt) return false;
    return swapIntervalExt(interval) != FALSE;
}

namespace win32 {
bool hasSwapIntervalControl() { return swapIntervalExt != nullptr && wglGetCurrentContext() != nullptr; }
// setMinimumClientSize stores {0,0} here when asked for a non-positive size.
SIZE minimumOuterSize{0, 0};
}  // namespace win32

void swapWindow(void* window) {
    if (window && deviceContext) SwapBuffers(deviceContext);
}

void drawableSize(void* window, int32_t* w, int32_t* h) {
    RECT r{};
    // A null window or a failed query reports 0 by 0.
    if (!window || !GetClientRect(hwnd(window), &r)) r = RECT{};
    if (w) *w = r.right - r.left;
    if (h) *h = r.bottom - r.top;
}

bool isMinimized(void* window) { return window && IsIconic(hwnd(window)); }

bool hasFocus(void* window) { return window && GetForegroundWindow() == hwnd(window); }

void showAndFocus(void* window) {
    if (!window) return;
    ShowWindow(hwnd(window), SW_SHOW);
    SetForegroundWindow(hwnd(window));
}

Rect monitorRect(void* window) {
    const MONITORINFO info = monitorInfo(window);
    return info.cbSize ? fromRect(info.rcMonitor) : Rect{};
}

Rect workArea(void* window) {
    const MONITORINFO info = monitorInfo(window);
    return info.cbSize ? fromRect(info.rcWork) : Rect{};
}

void frameExtents(void* window, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    // The frame of the windowed mode, whatever mode the window is in now.
    RECT r{0, 0, 0, 0};
    // For an empty rectangle the frame lies at negative left and top, so those are negated; with
    // an 8-pixel frame and 31-pixel caption this gives left 8, top 31, right 8, bottom 8.
    if (!window || !AdjustWindowRect(&r, kWindowedStyle, FALSE)) r = RECT{};
    if (left) *left = -r.left;
    if (top) *top = -r.top;
    if (right) *right = r.right;
    if (bottom) *bottom = r.bottom;
}

void setBorderlessFullscreen(void* window) {
    if (!window) return;
    const Rect m = monitorRect(window);
    // The popup style drops the frame and caption; SWP_FRAMECHANGED below makes the style change
    // take effect, and the window then covers the whole monitor.
    SetWindowLongPtrW(hwnd(window), GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(hwnd(window), HWND_TOP, m.x, m.y, m.w, m.h, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

void setMinimumClientSize(void* window, int32_t w, int32_t h) {
    if (!window) return;
    if (w <= 0 || h <= 0) {
        win32::minimumOuterSize = SIZE{0, 0};
        return;
    }
    const RECT outer = outerRect(Rect{0, 0, w, h});
    win32::minimumOuterSize = SIZE{outer.right - outer.left, outer.bottom - outer.top};
    // A window already smaller grows to it.
    RECT now{};
    if (!GetWindowRect(hwnd(window), &now)) return;
    const LONG width = now.right - now.left, height = now.bottom - now.top;
    // The window only grows here, never shrinks: at 700 by 900 with a minimum of 816 by 639 it
    // becomes 816 by 900.
    if (width < win32::minimumOuterSize.cx || height < win32::minimumOuterSize.cy)
        SetWindowPos(hwnd(window), nullptr, 0, 0, std::max<LONG>(width, win32::minimumOuterSize.cx),
                     std::max<LONG>(height, win32::minimumOuterSize.cy), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void setWindowed(void* window, Rect client) {
    if (!window) return;
    // The client rectangle is in screen coordinates; the frame is placed around it so the drawable
    // area lands at client.x and client.y.
    const RECT outer = outerRect(client);
    SetWindowLongPtrW(hwnd(window), GWL_STYLE, kWindowedStyle | WS_VISIBLE);
    SetWindowPos(hwnd(window), HWND_TOP, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

}  // namespace plat
