// Preloaded into the program (LD_PRELOAD): it crashes (abort) at its second buffer swap, as a
// build that dies in its first frames on a player's driver. The first frame is shown with
// the real swap. The second comes before any build says it is up from its main loop (that
// takes a few frames), whatever the machine's speed.
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdlib>

struct SDL_Window;

namespace {

constexpr int kCrashAtSwap = 2;

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static int swaps = 0;
    if (++swaps >= kCrashAtSwap) {
        // The crash is what is wanted, not its core file.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::abort();
    }
    if (real) real(window);
}
