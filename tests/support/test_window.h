#pragma once
// A window with an OpenGL context for one test, closed with the object (or by close()).
// Where the test runs without a display there is none and why() says so; OPEN_TEST_WINDOW
// skips the test then, and fails it where a display is given but no window came.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/system/window.h"

namespace test_window {

// A display to open windows on is given: DISPLAY or WAYLAND_DISPLAY is set (Windows always
// has its desktop). Without one, a test that needs a window is skipped; with one, a window
// that does not come is a failure, so that a test cannot drop silently out of a run.
inline bool displayGiven() {
#ifdef _WIN32
    return true;
#else
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

}  // namespace test_window

class TestWindow {
public:
    TestWindow() = default;
    ~TestWindow() { close(); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool open(const char* title, int32_t width, int32_t height) {
        close();
        if (!test_window::displayGiven()) {
            why_ = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        plat::WindowFailure failure = plat::WindowFailure::None;
        handle_ = plat::createGlWindow(title, width, height, &failure);
        if (!handle_)
            why_ = std::string(failure == plat::WindowFailure::Context       ? "no OpenGL context could be made current"
                               : failure == plat::WindowFailure::PixelFormat ? "no window that can carry OpenGL"
                                                                             : "no window") +
                   ": " + plat::windowFailureDetail();
        return handle_ != nullptr;
    }
    void close() {
        if (handle_) plat::destroyGlWindow(handle_);
        handle_ = nullptr;
    }
    void* get() const { return handle_; }
    const std::string& why() const { return why_; }

private:
    void* handle_ = nullptr;
    std::string why_;
};

// In a fixture's SetUp or a test body that needs a window (or what comes with it, such as
// OpenGL 3.3) and has none, for the reason `why`: skips the test where no display is given,
// fails it where one is.
#define WINDOW_MISSING(why)                                       \
    do {                                                          \
        if (!test_window::displayGiven()) GTEST_SKIP() << (why);  \
        GTEST_FAIL() << (why);                                    \
    } while (0)

// Opens the window, or skips or fails the test as WINDOW_MISSING does.
#define OPEN_TEST_WINDOW(window, title, width, height)                         \
    do {                                                                       \
        if (!(window).open(title, width, height)) WINDOW_MISSING((window).why()); \
    } while (0)
