// Linux: injected input reaches every client of the X server, so the tests that inject take
// turns with the other test programs of the run; a window that was never shown has no focus;
// XInput2 reports raw counts wherever the pointer goes.
#include "tests/platform/system/raw_input_driver.h"

#include "platform/system/window.h"
#include "tests/support/xtest_lock.h"
// After the platform's header, whose WindowFailure::None Xlib's macro would rename.
#include <X11/Xlib.h>

namespace raw_input_driver {

struct Session::State {
    XTestLock lock;
};

Session::Session() : state_(std::make_unique<State>()) {
    // The X server of the run is not reset between tests, and the window of an earlier test
    // took the keyboard focus along when it closed (SDL asks for no revert): keys would reach
    // no one, not even a grab on the root window. The focus goes back to the root window under
    // the pointer, where a fresh server has it.
    if (Display* d = XOpenDisplay(nullptr)) {
        XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
        XCloseDisplay(d);
    }
}
Session::~Session() = default;

bool Session::putAnotherWindowInFront(void* ours) { return !plat::hasFocus(ours); }

void Session::holdPointer(void*) {}

}  // namespace raw_input_driver
