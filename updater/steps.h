#pragma once
// The steps behind the check and the install, for the updater's own threads and its tests.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/exe.h"
#include "platform/system/net.h"
#include "updater/updater.h"

namespace updater {

inline constexpr uint64_t kManifestMaxBytes = 1u << 20;
inline constexpr uint64_t kExecutableMaxBytes = 512ull << 20;
inline constexpr uint64_t kExecutableMinBytes = 500000;

// The location with a cache-buster ("?t=" or "&t=" and the time), file: locations as they are.
std::string withCacheBuster(const std::string& location, int64_t now);

// The four values of a manifest and whether they offer a newer version than kVersion.
UpdateInfo parseManifest(const std::string& text);

// What the program's exit must settle with the updater's detached threads: it stops their
// downloads and deletes the files they were writing, and lets a swap under way finish.
struct ExitControl {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> partialFiles;  // downloads being written (under mutex)
    int busy = 0;                           // threads inside a download or a swap (under mutex)
    int swaps = 0;                          // of those, the ones inside a swap (under mutex)
};

// The program's exit: stop every download, delete what they wrote, and wait up to waitMs
// for the threads to leave (a download blocked in the network is not waited for longer). A
// swap is waited for until it is done, up to kSwapExitWaitMs: once stopped, it calls off the
// new version's start and puts the current version back, and that must not be cut off.
void stopForExit(ExitControl& control, int waitMs);
inline constexpr int kSwapExitWaitMs = 60000;

// The progress rule of the updater's downloads; tests shorten it.
plat::DownloadProgressRule& downloadProgressRule();

// Downloads the manifest into a temporary file and reads it: the override alone when one is
// given, else the default location and then the fallback. The temporary file is deleted on
// every path. False when no manifest could be had (or the exit stopped it).
bool fetchManifest(const std::string& overrideUrl, const std::string& defaultUrl,
                   const std::string& fallbackUrl, int64_t now, std::string& text,
                   ExitControl* control = nullptr);

// The size, executable-header and SHA-256 tests of a downloaded executable.
bool verifyDownload(const std::string& path, const std::string& sha256);

struct InstallOutcome {
    int state = UpdateFailed;  // UpdateInstalled or UpdateFailed
    std::string message;
    unsigned long stuck = 0;  // the process of a new version that did not end when ended
};

// The whole install against the executable at exePath: download to exePath + ".new", verify,
// flush it, let go of the profile and start it from there; once it has said that it runs, it
// takes the program's name itself (takeProgramName). Installed only when all of it worked and
// the new version is up; else Failed with the reason. A new version that does not start, or
// ends or stays silent before it says so, never has the program's name. With a control, the
// exit can stop the download or the start. `publish`, when given, gets the outcome before the
// exit can see the install as over.
InstallOutcome installUpdate(const UpdateInfo& info, const std::string& exePath, ExitControl* control = nullptr,
                             void (*publish)(const InstallOutcome&) = nullptr);

void deleteOldExeAt(const std::string& exePath);

// How long the install waits for the new version to say that it runs before it counts as
// one that will not start (a freshly downloaded program may be scanned before it runs).
inline constexpr int kSuccessorStartWaitMs = 30000;
// The wait the install uses; tests shorten it.
int& successorStartWaitMs();

// How the install moves files, hands the profile over and starts the new version, and how
// that version takes the program's name. The defaults are the platform's and the updater's
// own; tests swap them to act out a folder that refuses a move or a build that will not start.
struct InstallFileOps {
    // Before the new version starts: the running program lets go of its profile for it
    // (waitForProfileHandOver). False when the exit called it off.
    bool (*letGoOfProfile)(ExitControl* control);
    // Flushes the new file to the disk (plat::syncFile).
    bool (*flush)(const std::string& path);
    bool (*replaceFile)(const std::string& from, const std::string& to);
    // Starts the new version and waits for its word (plat::launchSuccessor). *stop calls the
    // wait off; *stuck gets the id of a process that could not be ended.
    plat::SuccessorStart (*launch)(const std::string& path, const std::atomic<bool>* stop, unsigned long* stuck);
    // The new version's own file onto the program's name (plat::moveRunningFileOnto).
    bool (*moveRunningFile)(const std::string& startedAs, const std::string& to, std::string* why);
};
InstallFileOps& installFileOps();

// The default letGoOfProfile: when the program hands its profile over (handOverProfileOnInstall),
// asks the main thread for it and waits until it has let go (profileLetGo) or the exit stops
// the install; true at once otherwise.
bool waitForProfileHandOver(ExitControl* control);

// The new version's part of an update, once it has said that it is up: it runs from the
// download's name and moves its own file onto the program's name, after the copy that started
// it has ended (where that matters) and retried while another program holds the file. Where
// it cannot, the title and text say which version the next start runs.
struct ProgramNameOutcome {
    bool taken = false;
    std::string title, text;
};
ProgramNameOutcome takeProgramName(const std::string& runningFile, const std::string& exePath);
// How long it waits for the starting copy to end, and then how long it retries the move.
inline constexpr int kStarterEndWaitMs = 120000;
inline constexpr int kProgramNameRetryMs = 30000;
// The times takeProgramName uses; tests shorten them.
int& starterEndWaitMs();
int& programNameRetryMs();

// Tests point the install and deleteOldExe at a copy instead of the running executable.
void setExecutablePathForTesting(const std::string& path);

// Tests put what the home screen polls in a known state: whether the check has finished,
// what it found, the install state and its message, and the process of a new build the install
// could not end. With defaults it is as at start-up.
void setPolledStateForTesting(bool checkFinished = false, const UpdateInfo& info = {},
                              int installState = UpdateIdle, const std::string& message = "",
                              unsigned long stuckBuild = 0);

// The running executable's path as it was when the program started: once the install has
// moved the file aside, the system reports the new name.
std::string startupExecutablePath();

}  // namespace updater
