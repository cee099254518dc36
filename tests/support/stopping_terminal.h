#pragma once
// Makes the calling process (a forked part of a test) the leader of a session of its own,
// with a new pseudo-terminal as its controlling terminal, set to stop a background process
// that writes to it (`stty tostop`), and as its standard output and error. What it starts in
// a process group of its own is then such a background process. POSIX only.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

inline bool becomeSessionWithStoppingTerminal() {
    if (setsid() < 0) return false;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const char* name = ptsname(master);
    const int terminal = name ? open(name, O_RDWR) : -1;
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) return false;
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) return false;
    modes.c_lflag |= TOSTOP;
    if (tcsetattr(terminal, TCSANOW, &modes) != 0) return false;
    // The master stays open (and unread: a line or two fits its buffer).
    return dup2(terminal, STDOUT_FILENO) >= 0 && dup2(terminal, STDERR_FILENO) >= 0;
}
