#include "updater/updater.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/base/atomic_file.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/system/exe.h"
#include "platform/system/hash.h"
#include "platform/system/net.h"
#include "updater/steps.h"

namespace updater {
namespace {

// No update server is published for this build yet, so there are no built-in manifest
// addresses: without --update-manifest the check ends at once and offers nothing, rather
// than asking an address nobody here controls for an executable to run.
const char* const kDefaultManifestUrl = "";
const char* const kFallbackManifestUrl = "";

const char* const kMsgDownloadFailed = "Download failed - check your internet connection and try again.";
const char* const kMsgNotVerified = "The download didn't pass verification, so nothing was changed.";
const char* const kMsgNotInstalled = "Couldn't install the update - your current version is unchanged.";
const char* const kMsgNotNewer = "There is no newer version to install.";
const char* const kMsgStopped = "The update was stopped.";
const char* const kMsgStillFinishing =
    "The last update is still finishing: this version is taking the program's name. Try again in a minute.";

// How long the exit waits for an update thread to stop its download or finish a swap.
constexpr int kExitWaitMs = 2000;

// Lives for the whole process and is never destroyed: the detached threads may still use it
// while the program ends.
struct State {
    std::mutex updateMutex;
    std::string statusMessage;
    std::atomic<int> installState{UpdateIdle};
    std::atomic<bool> checkFinished{false};
    UpdateInfo latestInfo;
    std::string manifestOverride;
    // Taken before main runs: once the install has moved the file aside, the system
    // reports the new name, and a second install would work on that one.
    std::string startupExePath = plat::runningExecutablePath();
    std::string exePathForTesting;
    // This new version's move onto the program's name is under way: no install starts
    // meanwhile, as it would put its download where the move might still look.
    std::atomic<bool> takingName{false};
    // The process of a new version that did not end when it was ended (0: none).
    std::atomic<unsigned long> stuckBuild{0};
    // What the player is told when this new version could not take the program's name.
    std::string nameNoticeTitle, nameNotice;
    ExitControl exit;
    // The profile's hand-over to the new version (under handOverMutex).
    std::mutex handOverMutex;
    bool handsOverProfile = false;
    bool profileAskedFor = false;
    bool profileGiven = false;
};

State& state() {
    static State* s = new State;
    return *s;
}

// The state (and with it the executable's path) is made before main runs.
[[maybe_unused]] State& stateAtLoad = state();

void setUpdateFailed(const std::string& message) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.updateMutex);
    s.statusMessage = message;
    s.installState.store(UpdateFailed);
}

const char* const kNewSuffix = ".new";

bool endsWithNew(const std::string& path) {
    const size_t n = std::char_traits<char>::length(kNewSuffix);
    return path.size() > n && path.compare(path.size() - n, n, kNewSuffix) == 0;
}

// True for the run of a new version an update started from the download's name.
bool runsAsUpdatesNewBuild(const std::string& path) { return endsWithNew(path) && plat::takeSuccessorHandOver(); }

// The program's own name. An update starts the new version from the download's name, and
// that version takes the program's name itself once it is up: its name is the one without
// ".new".
std::string executablePath() {
    const State& s = state();
    if (!s.exePathForTesting.empty()) return s.exePathForTesting;
    const std::string& path = s.startupExePath;
    if (runsAsUpdatesNewBuild(path)) return path.substr(0, path.size() - std::char_traits<char>::length(kNewSuffix));
    return path;
}

// A thread's stay inside a download or a swap, as the exit sees it. Entering fails once the
// exit has begun.
class ExitScope {
public:
    explicit ExitScope(ExitControl* control) : control_(control) {
        if (!control_) return;
        std::lock_guard<std::mutex> lock(control_->mutex);
        if (control_->stop.load()) {
            refused_ = true;
            return;
        }
        ++control_->busy;
    }
    ~ExitScope() {
        if (!control_ || refused_) return;
        std::lock_guard<std::mutex> lock(control_->mutex);
        for (const std::string& path : files_) forget(path);
        if (swapping_) --control_->swaps;
        --control_->busy;
        control_->changed.notify_all();
    }
    ExitScope(const ExitScope&) = delete;
    ExitScope& operator=(const ExitScope&) = delete;

    bool refused() const { return refused_; }
    bool stopped() const { return control_ && control_->stop.load(); }
    const std::atomic<bool>* stopFlag() const { return control_ ? &control_->stop : nullptr; }
    ExitControl* control() const { return control_; }

    // A file being written that the exit must delete.
    void watchFile(const std::string& path) {
        if (!control_) return;
        std::lock_guard<std::mutex> lock(control_->mutex);
        control_->partialFiles.push_back(path);
        files_.push_back(path);
    }
    // The file is no longer partial, and the swap begins: the exit waits for it to end.
    // False when the exit has begun meanwhile: the caller then deletes it and goes no further.
    bool settle(const std::string& path) {
        if (!control_) return true;
        std::lock_guard<std::mutex> lock(control_->mutex);
        forget(path);
        files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
        if (control_->stop.load()) return false;
        swapping_ = true;
        ++control_->swaps;
        return true;
    }

private:
    void forget(const std::string& path) {
        auto& list = control_->partialFiles;
        auto at = std::find(list.begin(), list.end(), path);
        if (at != list.end()) list.erase(at);
    }

    ExitControl* control_;
    bool refused_ = false;
    bool swapping_ = false;
    std::vector<std::string> files_;
};

plat::DownloadOptions downloadOptions(uint64_t maxBytes, const ExitScope& scope) {
    plat::DownloadOptions options;
    options.maxBytes = maxBytes;
    options.progress = downloadProgressRule();
    options.stop = scope.stopFlag();
    return options;
}

// A file's own name, without its folder.
std::string fileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The folder of a path ("" when it has none).
std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The executable's own file name ("Tarvion.exe" on Windows, "tarvion" on Linux), so the
// message names the file the player can find.
std::string noPermissionMessage(const std::string& exePath) {
    return "Couldn't replace " + fileNameOf(exePath) +
           " (no permission in this folder?). Move Tarvion to your Desktop or Documents and try again.";
}

// The download's name is taken by a file that cannot be deleted or moved: moving the
// folder, as the permission message advises, would not help.
std::string heldDownloadMessage(const std::string& newFile) {
    return "Couldn't delete " + fileNameOf(newFile) +
           " (is another program using it?). Close that program or delete the file, and try again.";
}

enum class IntRead { None, Read, TooBig };

// One "%d" of scanf: leading white space, an optional sign, digits. None when no digit;
// TooBig when the number does not fit an int (scanf's behaviour is undefined there).
IntRead readInt(const std::string& text, size_t& pos, int& out) {
    size_t i = pos;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return IntRead::None;
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Past INT_MIN's magnitude the value stops growing: it is too big either way.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return IntRead::TooBig;
    out = static_cast<int>(value);
    pos = i;
    return IntRead::Read;
}

void checkThread(std::string overrideUrl) {
    State& s = state();
    try {
        std::string text;
        if (fetchManifest(overrideUrl, kDefaultManifestUrl, kFallbackManifestUrl,
                          static_cast<int64_t>(std::time(nullptr)), text, &s.exit)) {
            UpdateInfo info = parseManifest(text);
            std::lock_guard<std::mutex> lock(s.updateMutex);
            s.latestInfo = info;
        }
    } catch (const std::exception&) {
        // Out of memory or the like: no offer, as for any other failed check.
    }
    s.checkFinished.store(true);
}

// The install's outcome where the home screen and the exit read it.
void publishOutcome(const InstallOutcome& outcome) {
    state().stuckBuild.store(outcome.stuck);
    if (outcome.state != UpdateInstalled) {
        setUpdateFailed(outcome.message);
        return;
    }
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.updateMutex);
        s.statusMessage = outcome.message;
    }
    s.installState.store(UpdateInstalled);
}

void installThread(UpdateInfo info, std::string exePath) {
    try {
        installUpdate(info, exePath, &state().exit, publishOutcome);
    } catch (const std::exception&) {
        // The install never began (its hold on the exit could not be taken).
        setUpdateFailed(kMsgNotInstalled);
    }
}

}  // namespace

// ---- check ----

void setManifestUrl(const std::string& url) { state().manifestOverride = url; }

bool hasManifestSource() {
    return std::string(kDefaultManifestUrl).size() > 0 || !state().manifestOverride.empty();
}

void checkAsync() {
    State& s = state();
    if (!hasManifestSource()) {
        s.checkFinished.store(true);
        return;
    }
    try {
        std::thread(checkThread, s.manifestOverride).detach();
    } catch (const std::exception&) {
        // No thread, no check: finished with nothing found.
        s.checkFinished.store(true);
    }
}

bool updateCheckFinished() { return state().checkFinished.load(); }

UpdateInfo getUpdateInfo() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.updateMutex);
    return s.latestInfo;
}

std::string extractManifestValue(const std::string& text, const std::string& key) {
    const std::string needle = "\"" + key + "\"";
    size_t at = text.find(needle);
    if (at == std::string::npos) return std::string();
    size_t colon = text.find(':', at + needle.size());
    if (colon == std::string::npos) return std::string();
    size_t quote = text.find('"', colon);
    if (quote == std::string::npos) return std::string();
    std::string value;
    for (size_t i = quote + 1; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            value += text[i] == 'n' ? '\n' : text[i];
        } else {
            value += text[i];
        }
    }
    return value;
}

VersionTriple parseVersion(const std::string& text) {
    VersionTriple v;
    size_t pos = 0;
    int* const parts[] = {&v.major, &v.minor, &v.patch};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text[pos] != '.') return v;
            ++pos;
        }
        const IntRead read = readInt(text, pos, *parts[k]);
        if (read == IntRead::TooBig) return VersionTriple{0, 0, 0, false};
        if (read == IntRead::None) return v;
    }
    return v;
}

bool isNewerVersion(const std::string& remote, const std::string& current) {
    VersionTriple r = parseVersion(remote), c = parseVersion(current);
    // A number that does not fit is no version at all, never a very large one.
    if (!r.valid || !c.valid) return false;
    if (r.major != c.major) return r.major > c.major;
    if (r.minor != c.minor) return r.minor > c.minor;
    return r.patch > c.patch;
}

std::string withCacheBuster(const std::string& location, int64_t now) {
    if (location.compare(0, 5, "file:") == 0) return location;
    return location + (location.find('?') == std::string::npos ? "?t=" : "&t=") + std::to_string(now);
}

UpdateInfo parseManifest(const std::string& text) {
    UpdateInfo info;
    info.version = extractManifestValue(text, "version");
    info.url = extractManifestValue(text, "url");
    info.sha256 = extractManifestValue(text, "sha256");
    info.notes = extractManifestValue(text, "notes");
    info.available = !info.version.empty() && !info.url.empty() && isNewerVersion(info.version, kVersion);
    return info;
}

bool fetchManifest(const std::string& overrideUrl, const std::string& defaultUrl,
                   const std::string& fallbackUrl, int64_t now, std::string& text, ExitControl* control) {
    text.clear();
    ExitScope scope(control);
    if (scope.refused()) return false;
    const std::string temp = plat::makeTempFile("", "qxu");
    if (temp.empty()) return false;
    scope.watchFile(temp);
    const plat::DownloadOptions options = downloadOptions(kManifestMaxBytes, scope);
    const std::string location = overrideUrl.empty() ? defaultUrl : overrideUrl;
    bool ok = plat::downloadToFile(withCacheBuster(location, now), temp, options);
    // The fallback stands in for the built-in location only, never for a given one.
    if (!ok && overrideUrl.empty() && !fallbackUrl.empty() && !scope.stopped())
        ok = plat::downloadToFile(withCacheBuster(fallbackUrl, now), temp, options);
    if (ok) plat::readFileCapped(temp, kManifestMaxBytes, text);  // unreadable reads as empty
    plat::deleteFile(temp);
    return ok;
}

// ---- install ----

int updateState() { return state().installState.load(); }

std::string updateMessage() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.updateMutex);
    return s.statusMessage;
}

void installAsync() {
    State& s = state();
    if (s.installState.load() == UpdateInstalling) return;
    if (s.takingName.load()) {
        setUpdateFailed(kMsgStillFinishing);
        return;
    }
    s.installState.store(UpdateInstalling);
    UpdateInfo info;
    {
        std::lock_guard<std::mutex> lock(s.updateMutex);
        info = s.latestInfo;
    }
    try {
        std::thread(installThread, info, executablePath()).detach();
    } catch (const std::exception&) {
        setUpdateFailed(kMsgNotInstalled);
    }
}

bool verifyDownload(const std::string& path, const std::string& sha256) {
    plat::FileAttributes attributes;
    if (!plat::fileAttributes(path, &attributes) || attributes.isFolder) return false;
    if (attributes.size <= kExecutableMinBytes) return false;
    const std::string magic = plat::executableMagic();
    std::string head;
    if (plat::readFileCapped(path, magic.size(), head) == plat::ReadResult::Failed) return false;
    if (head != magic) return false;
    // Without a published hash there is nothing to tell a good file from a tampered one.
    if (sha256.empty()) return false;
    const std::string digest = plat::sha256File(path);
    return !digest.empty() && digest == plat::asciiLowered(sha256);
}

namespace {

// Deletes a new build that did not come up. Windows keeps the image of a program just ended
// for a moment: tried again for a while. Something that holds it longer (a crash dialog)
// leaves it for the next install, which deletes it first.
void deleteFailedBuild(const std::string& path) {
    constexpr int kHeldFileWaitMs = 5000;
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(std::min(kHeldFileWaitMs, plat::endedProgramFileWaitMs()));
    while (!plat::deleteFile(path) && plat::fileAttributes(path) && std::chrono::steady_clock::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Nothing is left under the executable's name: say where the program went.
std::string strandedMessage(const std::string& what, const std::string& oldFile, const std::string& exePath) {
    return what + ", and putting the current version back failed too: it is now \"" + oldFile +
           "\". Rename it back to \"" + exePath + "\" to start Tarvion again.";
}

// Whether a new file can be made in the folder: one of its own name is made and deleted.
bool folderTakesNewFiles(const std::string& folder) {
    const std::string probe = plat::makeTempFile(folder, "tarvion-check-");
    if (probe.empty()) return false;
    plat::deleteFile(probe);
    return true;
}

// Frees the download's name of an earlier attempt's file and makes it afresh, empty. One
// that something still holds (a program running from it: a new build whose starter was
// killed, this very copy when it runs from there; a crash dialog) can often still be moved:
// it goes to the old file's name, which a later start clears. False when the name stays
// taken.
bool clearDownloadName(const std::string& newFile, const std::string& oldFile) {
    if (plat::writeFreshFile(newFile, std::string())) return true;
    plat::FileAttributes there;
    if (!plat::fileAttributes(newFile, &there) || !there.isFile) return false;
    plat::deleteFile(oldFile);
    return plat::moveExecutable(newFile, oldFile) && plat::writeFreshFile(newFile, std::string());
}

// The card's text for a new version that did not come up.
std::string failedStartMessage(plat::SuccessorStart start, const std::string& version, unsigned long stuck,
                               bool stopped) {
    if (stopped) return kMsgStopped;
    switch (start) {
        case plat::SuccessorStart::ProfileTaken:
            return "Tarvion " + version +
                   " was not started: another copy of Tarvion opened your profile meanwhile. Your current version "
                   "stays.";
        case plat::SuccessorStart::Stuck:
            return "Tarvion " + version + " would not start, so your current version was put back. Its process (id " +
                   std::to_string(stuck) + ") did not end when told to and is still there.";
        default: return "Tarvion " + version + " would not start, so your current version was put back.";
    }
}

InstallOutcome installSteps(const UpdateInfo& info, const std::string& exePath, ExitScope& scope) {
    InstallOutcome out;
    out.state = UpdateFailed;
    // Never install what the check did not offer: the same or an older version.
    if (info.url.empty() || !isNewerVersion(info.version, kVersion)) {
        out.message = kMsgNotNewer;
        return out;
    }
    if (exePath.empty()) {
        out.message = kMsgNotInstalled;
        return out;
    }
    if (scope.refused()) {
        out.message = kMsgStopped;
        return out;
    }
    const InstallFileOps& ops = installFileOps();
    const std::string newFile = exePath + ".new";
    const std::string oldFile = exePath + ".old";
    // An earlier install that could not put the current version back left it as the old
    // file (and this copy may run from there): it goes back to its name before anything
    // else, or the card keeps saying where it is.
    if (!plat::fileAttributes(exePath) && plat::fileAttributes(oldFile) && !ops.replaceFile(oldFile, exePath)) {
        out.message = strandedMessage("Couldn't install the update", oldFile, exePath);
        return out;
    }
    // A folder we cannot write to is a permission problem, not a network one: say so
    // before downloading anything. Checked with a file of its own, so that a download's
    // name that something still holds is told apart.
    if (!folderTakesNewFiles(folderOf(exePath))) {
        out.message = noPermissionMessage(exePath);
        return out;
    }
    if (!clearDownloadName(newFile, oldFile)) {
        out.message = heldDownloadMessage(newFile);
        return out;
    }
    scope.watchFile(newFile);
    if (!plat::downloadToFile(info.url, newFile, downloadOptions(kExecutableMaxBytes, scope))) {
        plat::deleteFile(newFile);
        out.message = scope.stopped() ? kMsgStopped : kMsgDownloadFailed;
        return out;
    }
    if (!verifyDownload(newFile, info.sha256)) {
        plat::deleteFile(newFile);
        out.message = kMsgNotVerified;
        return out;
    }
    // From here on the exit waits for the swap instead of cutting it off.
    if (!scope.settle(newFile)) {
        plat::deleteFile(newFile);
        out.message = kMsgStopped;
        return out;
    }
    // On the disk before it can take the program's name: a power cut after that must not
    // leave an empty program there.
    if (!plat::markExecutable(newFile) || !ops.flush(newFile)) {
        plat::deleteFile(newFile);
        out.message = kMsgNotInstalled;
        return out;
    }
    // The new version must find the profile free when it starts, and this copy must not
    // write it while the new one may: it is saved and let go of first.
    if (!ops.letGoOfProfile(scope.control())) {
        plat::deleteFile(newFile);
        out.message = kMsgStopped;
        return out;
    }
    // The new version starts from the download's name, so until it has said that it is up
    // the program's name leads to the current version, whatever becomes of this copy in the
    // meantime (a kill, a crash, a power cut). One that does not start, or fails before it is
    // up (a missing library, a crash, no window, no OpenGL 3.3, no shaders, a crash in its
    // first frames), never had the name: going back moves nothing, whatever still holds its
    // file.
    unsigned long stuck = 0;
    const plat::SuccessorStart start = ops.launch(newFile, scope.stopFlag(), &stuck);
    if (start != plat::SuccessorStart::Started) {
        // A process that is still there runs from the file: it stays for a later start.
        if (start != plat::SuccessorStart::Stuck) deleteFailedBuild(newFile);
        else out.stuck = stuck;
        out.message = failedStartMessage(start, info.version, stuck, scope.stopped());
        return out;
    }
    // It is up and has the profile, and this copy ends. The new version takes the program's
    // name itself (takeProgramName), also when this copy is killed first; where it cannot,
    // it tells the player which version the next start runs. The program's name is never
    // empty meanwhile.
    out.state = UpdateInstalled;
    out.message = "Updated to " + info.version + " - restarting...";
    return out;
}

}  // namespace

InstallOutcome installUpdate(const UpdateInfo& info, const std::string& exePath, ExitControl* control,
                             void (*publish)(const InstallOutcome&)) {
    ExitScope scope(control);
    InstallOutcome out;
    try {
        out = installSteps(info, exePath, scope);
    } catch (const std::exception&) {
        out.state = UpdateFailed;
        out.message = kMsgNotInstalled;
    }
    // Inside the scope: the exit, which waits for the scope to end, reads the outcome.
    if (publish) publish(out);
    return out;
}

int& successorStartWaitMs() {
    static int waitMs = kSuccessorStartWaitMs;
    return waitMs;
}

namespace {

// Starts the new version as this program's successor and waits for its word.
plat::SuccessorStart startAndHearFrom(const std::string& path, const std::atomic<bool>* stop, unsigned long* stuck) {
    return plat::launchSuccessor(path, successorStartWaitMs(), stop, stuck);
}

}  // namespace

InstallFileOps& installFileOps() {
    static InstallFileOps ops{waitForProfileHandOver, plat::syncFile, plat::moveExecutable, startAndHearFrom,
                              plat::moveRunningFileOnto};
    return ops;
}

bool waitForProfileHandOver(ExitControl* control) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.handOverMutex);
    if (!s.handsOverProfile) return true;
    s.profileAskedFor = true;
    s.profileGiven = false;
    // The main thread answers within a frame; only the exit (on that same thread) keeps it
    // from answering at all.
    while (!s.profileGiven) {
        if (control && control->stop.load()) break;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
    }
    const bool given = s.profileGiven;
    s.profileAskedFor = false;
    s.profileGiven = false;
    return given;
}

void handOverProfileOnInstall(bool on) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.handOverMutex);
    s.handsOverProfile = on;
}

bool profileWanted() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.handOverMutex);
    return s.profileAskedFor && !s.profileGiven;
}

void profileLetGo() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.handOverMutex);
    if (s.profileAskedFor) s.profileGiven = true;
}

plat::DownloadProgressRule& downloadProgressRule() {
    static plat::DownloadProgressRule rule;
    return rule;
}

void stopForExit(ExitControl& control, int waitMs) {
    std::unique_lock<std::mutex> lock(control.mutex);
    control.stop.store(true);
    // A download blocked in the network may not notice the stop for a while, and the
    // process may end before it does: its file goes now (on Windows it is opened for that).
    for (const std::string& path : control.partialFiles) plat::deleteFile(path);
    control.changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return control.busy == 0; });
    // A swap ends by itself, soon once stopped; until then the current version may not be
    // back at its name.
    control.changed.wait_for(lock, std::chrono::milliseconds(kSwapExitWaitMs), [&] { return control.swaps == 0; });
}

void stopAtExit() {
    State& s = state();
    stopForExit(s.exit, kExitWaitMs);
    // An install that has not reached its swap (its thread not yet begun, or a download that
    // has not noticed the stop) can only end as stopped now: the exit goes on with that.
    std::lock_guard<std::mutex> lock(s.exit.mutex);
    if (s.exit.swaps > 0) return;
    std::lock_guard<std::mutex> status(s.updateMutex);
    if (s.installState.load() != UpdateInstalling) return;
    s.statusMessage = kMsgStopped;
    s.installState.store(UpdateFailed);
}

std::string startupExecutablePath() { return state().startupExePath; }

void deleteOldExeAt(const std::string& exePath) {
    if (exePath.empty()) return;
    plat::deleteFile(exePath + ".old");
    // A new build that failed and could not be deleted at once (a crash dialog held it), or
    // that could not take the name, goes once nothing runs from it.
    plat::deleteProgramFileNotRunning(exePath + kNewSuffix);
}

int& programNameRetryMs() {
    static int retryMs = kProgramNameRetryMs;
    return retryMs;
}

int& starterEndWaitMs() {
    static int waitMs = kStarterEndWaitMs;
    return waitMs;
}

ProgramNameOutcome takeProgramName(const std::string& runningFile, const std::string& exePath) {
    ProgramNameOutcome out;
    const InstallFileOps& ops = installFileOps();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    // On Windows the name is the starting copy's image until that copy has ended; after
    // that, a scanner or a sync client may still hold one of the files for a moment.
    Clock::time_point deadline = begun + std::chrono::milliseconds(starterEndWaitMs());
    bool starterEnded = false;
    std::string why = "it was never tried";
    // The name may lead to this file already: an older build that started this one moves the
    // file itself once it has heard the word.
    while (!(out.taken = plat::isRunningFile(exePath) || ops.moveRunningFile(runningFile, exePath, &why))) {
        if (!starterEnded && plat::waitForStarterToEnd(0)) {
            starterEnded = true;
            deadline = Clock::now() + std::chrono::milliseconds(programNameRetryMs());
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (out.taken) {
        // Where the starting copy ran from the download's name itself, it moved its file there.
        plat::deleteFile(exePath + ".old");
        return out;
    }
    out.title = "The update is not finished";
    out.text = "This version runs from \"" + runningFile + "\" for now: that file could not take the name \"" +
               exePath + "\" (" + why + "). The next start runs the previous version from \"" + exePath +
               "\", which offers the update again.";
    return out;
}

bool takeProgramNameAsync() {
    State& s = state();
    const std::string running = s.startupExePath;
    if (!runsAsUpdatesNewBuild(running)) return false;
    const std::string name = executablePath();
    if (s.takingName.exchange(true)) return false;
    try {
        std::thread([running, name] {
            const ProgramNameOutcome out = takeProgramName(running, name);
            State& st = state();
            if (!out.taken) {
                std::lock_guard<std::mutex> lock(st.updateMutex);
                st.nameNoticeTitle = out.title;
                st.nameNotice = out.text;
            }
            st.takingName.store(false);
        }).detach();
        return true;
    } catch (const std::exception&) {
        // No thread: the name keeps the previous version, and the next start runs it.
        s.takingName.store(false);
        return false;
    }
}

bool takingProgramName() { return state().takingName.load(); }

unsigned long stuckBuildProcess() { return state().stuckBuild.load(); }

bool takeProgramNameNotice(std::string& title, std::string& text) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.updateMutex);
    if (s.nameNotice.empty()) return false;
    title = s.nameNoticeTitle;
    text = s.nameNotice;
    s.nameNotice.clear();
    return true;
}

void deleteOldExe() { deleteOldExeAt(executablePath()); }

void setPolledStateForTesting(bool checkFinished, const UpdateInfo& info, int installState,
                              const std::string& message, unsigned long stuckBuild) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.updateMutex);
    s.latestInfo = info;
    s.statusMessage = message;
    s.installState.store(installState);
    s.checkFinished.store(checkFinished);
    s.stuckBuild.store(stuckBuild);
}

void setExecutablePathForTesting(const std::string& path) { state().exePathForTesting = path; }

}  // namespace updater
