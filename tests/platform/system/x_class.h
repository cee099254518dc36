#pragma once
// The class hint (WM_CLASS) of another process's window, by its X window id, on the server
// DISPLAY names: what docks and window managers group and label windows by. No Xlib here:
// its Screen and None clash with the program's names.
#include <string>

namespace xprobe {

// "name/class"; "" when the window has none or cannot be read.
std::string classOf(unsigned long id);

}  // namespace xprobe
