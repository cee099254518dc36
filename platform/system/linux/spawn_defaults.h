#pragma once
// Start-up attributes for the programs this one starts: the signals it ignores for itself
// (SIGXFSZ, see prepareProcess) are theirs to handle as usual again. With ownGroup, the
// program leads a process group of its own, so that it can be ended with all it started.
#include <signal.h>
#include <spawn.h>

namespace plat {

class SpawnDefaults {
public:
    explicit SpawnDefaults(bool ownGroup = false) {
        ready_ = posix_spawnattr_init(&attr_) == 0;
        if (!ready_) return;
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        short flags = POSIX_SPAWN_SETSIGDEF;
        if (ownGroup && posix_spawnattr_setpgroup(&attr_, 0) == 0) flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setflags(&attr_, flags);
    }
    ~SpawnDefaults() {
        if (ready_) posix_spawnattr_destroy(&attr_);
    }
    SpawnDefaults(const SpawnDefaults&) = delete;
    SpawnDefaults& operator=(const SpawnDefaults&) = delete;

    // For posix_spawn: nullptr (the system's defaults) when the attributes could not be made.
    const posix_spawnattr_t* get() const { return ready_ ? &attr_ : nullptr; }

private:
    posix_spawnattr_t attr_;
    bool ready_ = false;
};

}  // namespace plat
