// Stands in for a new build of the program: started by the install, it takes the hand-over
// first, as the program does, and says that it is up (unless told to die or keep quiet
// first); then, as the program does once it is up, it takes the program's name from its
// download's name, leaves a mark beside the program's name and ends, after
// TARVION_DUMMY_HOLD_MS milliseconds when that is set (a program that is still running while
// its file is moved).
//   TARVION_DUMMY_EXIT=N    ends with exit code N before it says anything
//   TARVION_DUMMY_CRASH=1   crashes before it says anything (on Windows with an access
//                           violation: raise() there exits with code 3, as abort() does;
//                           and with no crash debugger, whose dialog would outlive the test)
//   TARVION_DUMMY_SILENT=1  never says anything, and waits to be ended
//   TARVION_DUMMY_FAIL_UP=1 ends with exit code 1 before it is up (as a build whose window or
//                           renderer fails)
//   TARVION_DUMMY_SAY=TEXT  writes a line to its standard output before it says it is up
//   TARVION_DUMMY_READ=FILE reads FILE before it says anything (a file system that does not
//                           answer keeps it in the kernel)
//   TARVION_DUMMY_LOCK=FOLDER takes the profile folder's lock before what follows
//   TARVION_DUMMY_FORK_LOCK=FOLDER  takes the profile folder's lock, forks a child that keeps
//                           it (as a message box on X11 does), and then says nothing (POSIX)
//   TARVION_DUMMY_NAME_HELD_MS=N  its file cannot be moved for the first N milliseconds
//                           after it is up (-1: never), as when another program holds it
//   TARVION_DUMMY_NAME_RETRY_MS=N how long it waits for its starter to end, and then retries
//                           the move onto the program's name
//   TARVION_DUMMY_LATE_MS=N (Windows) waits N milliseconds before it reads its hand-over, as a
//                           start slowed down by a scanner
//   TARVION_DUMMY_UPDATE_URL=URL, TARVION_DUMMY_UPDATE_SHA=HEX  once it has the program's
//                           name, installs the build at URL (offered as 2.3.0) as the
//                           program does; that build marks in "<program>.ran2"
// The mark ("<program>.ran") says how the start went and whether the program's name was taken, with the text
// the program would show when it was not.
// Built once more linked against a library of its own (TARVION_DUMMY_NEEDS_LIBRARY), which a
// test then removes: a build the system starts but whose loader gives up at once.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/system/exe.h"
#include "platform/system/instance.h"
#include "updater/steps.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifdef TARVION_DUMMY_NEEDS_LIBRARY
#include "tests/updater/dummy/dummy_library.h"
#endif

namespace {

// As a scanner or a sync client holds a file: the move fails until the time is over.
std::chrono::steady_clock::time_point heldUntil;
bool heldForGood = false;
bool moveUnlessHeld(const std::string& from, const std::string& to) {
    if (heldForGood || std::chrono::steady_clock::now() < heldUntil) return false;
    return plat::moveExecutable(from, to);
}

int leaveMark(std::filesystem::path self) {
#ifdef _WIN32
    if (const char* late = std::getenv("TARVION_DUMMY_LATE_MS")) Sleep(static_cast<DWORD>(std::atoi(late)));
#endif
    const bool successor = plat::takeSuccessorHandOver();
    if (self.extension() == ".new") self.replace_extension();
    const char* markName = std::getenv("TARVION_DUMMY_MARK");
    const std::string markSuffix = markName ? markName : ".ran";
#ifdef TARVION_DUMMY_NEEDS_LIBRARY
    if (dummyLibraryAnswer() != 42) return 2;
#endif
    if (const char* code = std::getenv("TARVION_DUMMY_EXIT")) return std::atoi(code);
    if (std::getenv("TARVION_DUMMY_CRASH")) {
#ifdef _WIN32
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#endif
        std::raise(SIGSEGV);
    }
    if (const char* line = std::getenv("TARVION_DUMMY_SAY")) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
    if (const char* file = std::getenv("TARVION_DUMMY_READ")) {
        std::string bytes;
        plat::readFileCapped(file, 16, bytes);
    }
    if (const char* folder = std::getenv("TARVION_DUMMY_LOCK")) {
        if (plat::claimProfileFolder(folder) != plat::FolderClaim::Claimed) return 3;
    }
#ifndef _WIN32
    if (const char* folder = std::getenv("TARVION_DUMMY_FORK_LOCK")) {
        if (plat::claimProfileFolder(folder) != plat::FolderClaim::Claimed) return 3;
        if (fork() == 0) {
            // Memory of its own to give back makes its end, and with it the lock's release,
            // take a while after the kill: long enough to be seen by a starter that does not
            // wait for it.
            std::string held(size_t(1) << 30, 'x');
            std::this_thread::sleep_for(std::chrono::minutes(5));
            _exit(held.empty() ? 1 : 0);
        }
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return 0;
    }
#endif
    if (std::getenv("TARVION_DUMMY_SILENT")) {
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return 0;
    }
    if (std::getenv("TARVION_DUMMY_FAIL_UP")) return 1;
    plat::confirmSuccessorStarted();
    std::string mark = successor ? "ran as successor\n" : "ran\n";
    bool left = false;
    plat::getEnv("TARVION_PROFILE_HANDOVER", &left);
    if (left) mark += "hand-over left\n";
    // The program's part once it is up: from the download's name onto the program's.
    const std::string running = plat::runningExecutablePath();
    if (successor && running.size() > 4 && running.compare(running.size() - 4, 4, ".new") == 0) {
        if (const char* held = std::getenv("TARVION_DUMMY_NAME_HELD_MS")) {
            heldForGood = std::atoi(held) < 0;
            heldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(held));
            updater::installFileOps().replaceFile = &moveUnlessHeld;
        }
        if (const char* retry = std::getenv("TARVION_DUMMY_NAME_RETRY_MS")) {
            updater::programNameRetryMs() = std::atoi(retry);
            updater::starterEndWaitMs() = std::atoi(retry);
        }
        const updater::ProgramNameOutcome named =
            updater::takeProgramName(running, running.substr(0, running.size() - 4));
        mark += named.taken ? "took the name\n" : "kept its download's name: " + named.text + "\n";
    }
    // A second update, from this copy the first one started, as its player would start it:
    // the offer is this copy's alone, and the build it starts marks beside it under its own name.
    if (const char* url = std::getenv("TARVION_DUMMY_UPDATE_URL")) {
        updater::UpdateInfo offer;
        offer.available = true;
        offer.version = "2.3.0";
        offer.url = url;
        const char* sha = std::getenv("TARVION_DUMMY_UPDATE_SHA");
        offer.sha256 = sha ? sha : "";
        plat::unsetEnv("TARVION_DUMMY_UPDATE_URL");
        plat::unsetEnv("TARVION_DUMMY_UPDATE_SHA");
        plat::setEnv("TARVION_DUMMY_MARK", ".ran2");
        updater::setPolledStateForTesting(true, offer);
        updater::installAsync();
        while (updater::updateState() == updater::UpdateInstalling)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mark += "second update: " + updater::updateMessage() + "\n";
    }
    // Written whole under another name first: a test that sees the mark sees all of it.
    const std::filesystem::path markFile = std::filesystem::path(self).concat(markSuffix);
    const std::filesystem::path part = std::filesystem::path(self).concat(markSuffix + ".part");
    std::ofstream(part, std::ios::binary) << mark;
    std::error_code error;
    std::filesystem::rename(part, markFile, error);
    if (const char* hold = std::getenv("TARVION_DUMMY_HOLD_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(hold)));
    return 0;
}

}  // namespace

#ifdef _WIN32
// The wide arguments: a narrow argv[0] would lose a folder name outside the code page.
int wmain(int argc, wchar_t** argv) { return argc < 1 || !argv[0] ? 1 : leaveMark(argv[0]); }
#else
int main(int argc, char** argv) { return argc < 1 || !argv[0] ? 1 : leaveMark(argv[0]); }
#endif
