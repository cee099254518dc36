#include "platform/system/exe.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/base/files.h"
#include "platform/system/linux/spawn_defaults.h"

extern char** environ;

namespace plat {

std::string runningExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= 65536) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string executableMagic() { return std::string("\x7f" "ELF", 4); }

bool markExecutable(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    mode_t mode = st.st_mode & 07777;
    if (mode & S_IRUSR) mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    return chmod(path.c_str(), mode) == 0;
}

bool moveExecutable(const std::string& from, const std::string& to) { return replaceFile(from, to); }

namespace {

// Names the successor's hand-over: "fd:<fd>:<pid>:up", its end of a socket pair that it sends
// one byte on once it is up, and the process that started it. Older builds' restarts set
// "fd:<fd>:<pid>" (a byte as soon as it runs) or "1" (nothing to tell).
constexpr char kHandOverVariable[] = "TARVION_PROFILE_HANDOVER";
// The successor's end of the socket: the first descriptor after stdin, stdout and stderr.
constexpr int kHandOverFd = 3;

// The socket a successor still owes its word on; -1 when none.
int pendingWord = -1;

// Starts `path` with no arguments and this process's environment, keeping only stdin, out
// and err: our sockets, locks and files stay ours.
bool spawn(const std::string& path) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ok = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t child = 0;
    const SpawnDefaults defaults;
    if (ok) ok = posix_spawn(&child, path.c_str(), &actions, defaults.get(), argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

// The program's own name for a file started from its download's name ("tarvion.new"): what
// `ps` lists and what a dock groups windows by.
std::string programNameFor(const std::string& path) {
    const std::string suffix = ".new";
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return path.substr(0, path.size() - suffix.size());
    return path;
}

// Starts a successor: in a process group of its own, so that what it forks before it is up
// (a message box does) ends with it; killed by the system when the thread that started it
// ends before it has said that it is up (it clears that itself once it has); not stopped by
// a terminal with `stty tostop` when it writes there from outside the terminal's foreground
// group; with `handOverEnd` as descriptor kHandOverFd and nothing else of ours. Everything
// the child needs is made before the fork: after it, only calls that are safe there.
pid_t spawnSuccessor(const std::string& path, const std::string& arg0, char* const* env, int handOverEnd) {
    std::string name = arg0;
    char* argv[] = {name.data(), nullptr};
    const pid_t starter = getpid();
    rlimit files{};
    const int lastFd = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                           ? static_cast<int>(std::min<rlim_t>(files.rlim_cur, 65536))
                           : 65536;
    const pid_t pid = fork();
    if (pid != 0) {
        // Both sides put the child into its group, so that it is there before either goes on:
        // a kill of the group right after the fork must not miss a child that has not run yet.
        if (pid > 0) setpgid(pid, pid);
        return pid;
    }
    // The child.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != starter) _exit(127);
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGXFSZ, SIGCHLD, SIGPIPE}) sigaction(sig, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (dup2(handOverEnd, kHandOverFd) < 0) _exit(127);
    if (syscall(SYS_close_range, kHandOverFd + 1, ~0u, 0) != 0)
        for (int fd = kHandOverFd + 1; fd < lastFd; ++fd) close(fd);
    execve(path.c_str(), argv, env);
    _exit(127);
}

int64_t msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Whether a process of the group has not ended yet. One that has ended but is not reaped (its
// new parent may be slow to, or never do it in a container) has let go of all it held.
bool groupHasLiveMember(pid_t group) {
    if (kill(-group, 0) != 0) return false;
    std::error_code error;
    std::filesystem::directory_iterator it("/proc", error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string line;
        std::ifstream file(it->path() / "stat");
        if (!std::getline(file, line)) continue;
        // "pid (comm) state ppid pgrp ...": the name may hold spaces and brackets itself.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long pgrp = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %*d %ld", &state, &pgrp) != 2) continue;
        if (pgrp == group && state != 'Z' && state != 'X') return true;
    }
    return false;
}

}  // namespace

bool launchExecutable(const std::string& path) { return spawn(path); }

SuccessorStart launchSuccessor(const std::string& path, int waitMs, const std::atomic<bool>* stop,
                               unsigned long* stuckId) {
    // A socket, not a pipe: a send to a launcher that has gone fails instead of raising
    // SIGPIPE in the new program.
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return SuccessorStart::NotStarted;
    // Never at kHandOverFd itself: dup2 onto the same number would keep close-on-exec set.
    const int writeEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, kHandOverFd + 1);
    close(pair[1]);
    const int readEnd = pair[0];
    if (writeEnd < 0) {
        close(readEnd);
        return SuccessorStart::NotStarted;
    }
    // This process's environment with the hand-over, for the successor alone.
    const std::string prefix = std::string(kHandOverVariable) + "=";
    const std::string value = "fd:" + std::to_string(kHandOverFd) + ":" + std::to_string(getpid()) + ":up";
    std::vector<std::string> owned{prefix + value};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) owned.push_back(*e);
    std::vector<char*> env;
    for (std::string& v : owned) env.push_back(v.data());
    env.push_back(nullptr);

    const pid_t pid = spawnSuccessor(path, programNameFor(path), env.data(), writeEnd);
    close(writeEnd);
    if (pid < 0) {
        close(readEnd);
        return SuccessorStart::NotStarted;
    }
    const auto start = std::chrono::steady_clock::now();
    SuccessorStart outcome = SuccessorStart::Silent;
    bool socketOpen = true;
    siginfo_t ended{};
    // Ended, but not reaped yet: its process group stays to be ended below.
    const auto hasEnded = [&] {
        ended = siginfo_t{};
        return waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid;
    };
    while (msSince(start) < waitMs) {
        if (stop && stop->load()) break;
        if (socketOpen) {
            pollfd p{readEnd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char byte = 0;
                const ssize_t n = read(readEnd, &byte, 1);
                if (n == 1) {
                    outcome = SuccessorStart::Started;
                    break;
                }
                // Closed without a word: it ended, or it dropped its end; its exit tells.
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) socketOpen = false;
            }
        } else {
            usleep(20000);
        }
        if (hasEnded()) {
            outcome = ended.si_code == CLD_EXITED && ended.si_status == kSuccessorFoundProfileHeld
                          ? SuccessorStart::ProfileTaken
                          : SuccessorStart::Ended;
            break;
        }
    }
    close(readEnd);
    if (outcome == SuccessorStart::Silent && stop && stop->load()) outcome = SuccessorStart::Stopped;
    if (outcome != SuccessorStart::Started) {
        // A program that has not said so may still come up later beside the current version,
        // and what it started (a message box in a forked child) may hold its lock on the
        // profile and its end of the socket: the whole group goes.
        kill(-pid, SIGKILL);
        // One stuck in the kernel (a driver, a disk or network file system that does not
        // answer) ends only once the kernel lets it: the install does not wait for that.
        const auto killed = std::chrono::steady_clock::now();
        bool gone = false;
        while (!(gone = hasEnded()) && msSince(killed) < kEndedSuccessorWaitMs) usleep(20000);
        if (gone) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            // The others are not our children, so nothing waits for them: they let go of
            // the lock only once they have ended, and the caller takes it back as this
            // returns.
            const auto reaped = std::chrono::steady_clock::now();
            while (msSince(reaped) < kEndedSuccessorWaitMs && groupHasLiveMember(pid)) usleep(20000);
        } else {
            outcome = SuccessorStart::Stuck;
            if (stuckId) *stuckId = static_cast<unsigned long>(pid);
            // Reaped whenever the kernel lets it end (without a thread for that, it stays a
            // zombie until this program ends).
            try {
                std::thread([pid] {
                    int status = 0;
                    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                    }
                }).detach();
            } catch (const std::exception&) {
            }
        }
    }
    return outcome;
}

namespace {

// The folder of a path, as it is written ("" when it has none).
std::string folderOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Whether the parent process runs a program from this program's folder: an older build of
// ours, restarting as an update. Its file may have been moved aside or deleted by now.
bool parentRunsFromOurFolder() {
    std::string parent(4096, '\0');
    const std::string link = "/proc/" + std::to_string(getppid()) + "/exe";
    const ssize_t n = readlink(link.c_str(), parent.data(), parent.size());
    if (n <= 0 || static_cast<size_t>(n) >= parent.size()) return false;
    parent.resize(static_cast<size_t>(n));
    const std::string ours = folderOf(runningExecutablePath());
    return !ours.empty() && folderOf(parent) == ours;
}

// The socket named in the hand-over when it leads to the process that started this one; -1
// when it does not (a value copied into another program's environment, a stale one).
int starterSocket(int fd, long starter) {
    if (fd < 0 || starter <= 0 || starter != getppid()) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return -1;
    // The pair was made by the starter: its other end is the starter's.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid != getppid()) return -1;
    return fd;
}

void sendWord(int fd) {
    const char byte = '1';
    while (send(fd, &byte, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    close(fd);
}

}  // namespace

bool takeSuccessorHandOver() {
    static const bool successor = [] {
        const char* found = std::getenv(kHandOverVariable);
        const std::string value = found ? found : "";
        unsetenv(kHandOverVariable);
        if (value == "1") return parentRunsFromOurFolder();
        int fd = -1;
        long starter = 0;
        char tail[8] = {};
        const int read = std::sscanf(value.c_str(), "fd:%d:%ld:%7s", &fd, &starter, tail);
        if (read < 2) return false;
        const bool whenUp = read == 3 && std::string(tail) == "up";
        if (read == 3 && !whenUp) return false;
        // Only the socket of the process that started this one: a value that reached us
        // some other way must not make us write into a descriptor that is something else.
        fd = starterSocket(fd, starter);
        if (fd < 0) return false;
        if (whenUp) {
            // Kept from what this program starts until the word is sent.
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            pendingWord = fd;
            // Started from the download's name: `ps` and the desktop name it as the program.
            const std::string name = programNameFor(runningExecutablePath());
            prctl(PR_SET_NAME, name.substr(name.find_last_of('/') + 1).c_str());
        } else {
            // An older build counts the start as soon as the program runs.
            sendWord(fd);
        }
        return true;
    }();
    return successor;
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool isRunningFile(const std::string& path) {
    // /proc/self/exe leads to this program's own file, whatever its name now.
    struct stat self{}, there{};
    return stat("/proc/self/exe", &self) == 0 && stat(path.c_str(), &there) == 0 && sameFile(self, there);
}

bool moveRunningFileOnto(const std::string& startedAs, const std::string& to, std::string* why) {
    // This very file under a name of its own first, made through the process's own link to it:
    // whatever comes to stand at the name it started under meanwhile, this is what moves.
    const std::string folder = folderOf(to).empty() ? "." : folderOf(to);
    const std::string second =
        folder + "/." + to.substr(to.find_last_of('/') + 1) + ".taking-" + std::to_string(getpid());
    unlink(second.c_str());
    const bool kept = linkat(AT_FDCWD, "/proc/self/exe", AT_FDCWD, second.c_str(), AT_SYMLINK_FOLLOW) == 0;
    int error = 0;
    bool moved = false;
    // The name it started under moves while it leads here, so that the system goes on naming
    // the program by its file; the second name moves where it does not, or where another
    // file slipped in between.
    if (isRunningFile(startedAs)) {
        moved = rename(startedAs.c_str(), to.c_str()) == 0;
        if (!moved) error = errno;
    }
    if (!(moved && isRunningFile(to)) && kept) {
        moved = rename(second.c_str(), to.c_str()) == 0;
        if (!moved) error = errno;
    }
    if (kept) unlink(second.c_str());
    if (moved && isRunningFile(to)) {
        syncFolderOf(to);
        if (isRunningFile(startedAs)) unlink(startedAs.c_str());
        return true;
    }
    if (why) *why = error != 0 ? std::string(std::strerror(error)) : "another file took the name it was started under";
    return false;
}

int endedProgramFileWaitMs() { return 0; }

void confirmSuccessorStarted() {
    takeSuccessorHandOver();
    if (pendingWord < 0) return;
    // From its word on this is the program: it outlives the copy that started it.
    prctl(PR_SET_PDEATHSIG, 0);
    sendWord(pendingWord);
    pendingWord = -1;
}

bool waitForStarterToEnd(int) { return true; }

bool deleteProgramFileNotRunning(const std::string& path) {
    struct stat file{};
    if (stat(path.c_str(), &file) != 0) return false;
    std::error_code error;
    std::filesystem::directory_iterator it("/proc", error), end;
    for (; !error && it != end; it.increment(error)) {
        struct stat image{};
        // A process's image is the same file, whatever name it has now.
        if (stat((it->path() / "exe").c_str(), &image) == 0 && image.st_dev == file.st_dev &&
            image.st_ino == file.st_ino)
            return false;
    }
    return deleteFile(path);
}

bool giveUpSuccessorStart() {
    takeSuccessorHandOver();
    if (pendingWord < 0) return false;
    close(pendingWord);
    pendingWord = -1;
    return true;
}

}  // namespace plat
