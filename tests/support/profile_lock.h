#pragma once
// Whether a profile folder's lock could be taken now, tried in this very process at once, as
// a copy that takes its profile back tries it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

inline bool profileLockIsFree(const std::string& folder) {
    const int fd = open((folder + "/tarvion.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}
