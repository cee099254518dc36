/*
 * Reads a window's WM_CLASS hint over a short connection of its own to the DISPLAY server, and
 * joins name and class with a slash, leaving an absent half empty.
 */
#include "tests/platform/system/x_class.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xprobe {

std::string classOf(unsigned long id) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return "";
    XClassHint hint{};
    std::string text;
    if (XGetClassHint(d, static_cast<::Window>(id), &hint)) {
        text = std::string(hint.res_name ? hint.res_name : "") + "/" + (hint.res_class ? hint.res_class : "");
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    XCloseDisplay(d);
    return text;
}

}  // namespace xprobe
