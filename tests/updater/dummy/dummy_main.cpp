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
//   TARVION_DUMMY_WINDOW=answers|silent  (Windows) then shows a window of the program's class,
//                           published for later starts, whose messages it takes or not
//   TARVION_DUMMY_FORK_LOCK=FOLDER  takes the profile folder's lock, forks a child that keeps
//                           it (as a message box on X11 does), and then says nothing (POSIX)
//   TARVION_DUMMY_NAME_HELD_MS=N  its file cannot be moved for the first N milliseconds
//                           after it is up (-1: never), as when another program holds it
//   TARVION_DUMMY_NAME_HELD_UNTIL=FILE  its file cannot be moved until FILE is there
//   TARVION_DUMMY_UP_AFTER_MS=N   says that it is up only after N milliseconds (a start slowed
//                           down by a scanner)
//   TARVION_DUMMY_NAME_RETRY_MS=N how long it waits for its starter to end, and then retries
//                           the move onto the program's name
//   TARVION_DUMMY_LATE_MS=N (Windows) waits N milliseconds before it reads its hand-over, as a
//                           start slowed down by a scanner
//   TARVION_DUMMY_UPDATE_URL=URL, TARVION_DUMMY_UPDATE_SHA=HEX  once it has the program's
//                           name, installs the build at URL (offered as 2.3.0) as the
//                           program does; that build marks in "<program>.ran2"
//   TARVION_DUMMY_UPDATE_WHILE_TAKING=1  asks for that install while it still takes the
//                           program's name instead, as a player may press the button then
// The mark ("<program>.ran") says how the start went and whether the program's name was taken, with the text
// the program would show when it was not; "<program>.ran.pid" names the process that wrote it.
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

// As a scanner or a sync client holds a file (or, on Linux, as an immutable file refuses):
// the move fails until the time is over or the test lets go.
std::chrono::steady_clock::time_point heldUntil;
bool heldForGood = false;
std::string heldUntilFile;
bool moveUnlessHeld(const std::string& from, const std::string& to, std::string* why) {
    if (heldForGood || std::chrono::steady_clock::now() < heldUntil ||
        (!heldUntilFile.empty() && !std::filesystem::exists(heldUntilFile))) {
        if (why) *why = "Operation not permitted";
        return false;
    }
    return plat::moveRunningFileOnto(from, to, why);
}

// Asks for the install of the build named in the environment (offered as 2.3.0), as the
// player's press of the button does; the card's text once it has ended.
std::string installOffered(const std::string& url, const std::string& sha) {
    updater::UpdateInfo offer;
    offer.available = true;
    offer.version = "2.3.0";
    offer.url = url;
    offer.sha256 = sha;
    updater::setPolledStateForTesting(true, offer);
    updater::installAsync();
    while (updater::updateState() == updater::UpdateInstalling)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return updater::updateMessage();
}

#ifdef _WIN32
// A window of the program's class, published for later starts as the program publishes its
// own (after TARVION_DUMMY_LOCK), that takes its messages for five minutes or takes none.
int showWindow(bool answers) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarvionWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"TarvionWindow", L"stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window) return 4;
    ShowWindow(window, SW_SHOW);
    plat::publishProfileWindow(window);
    const ULONGLONG until = GetTickCount64() + 300000;
    while (GetTickCount64() < until) {
        if (!answers) {
            Sleep(1000);
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
    return 0;
}
#endif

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
#ifdef _WIN32
    if (const char* how = std::getenv("TARVION_DUMMY_WINDOW")) return showWindow(std::string(how) == "answers");
#endif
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
    if (const char* after = std::getenv("TARVION_DUMMY_UP_AFTER_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(after)));
    plat::confirmSuccessorStarted();
    std::string mark = successor ? "ran as successor\n" : "ran\n";
    bool left = false;
    plat::getEnv("TARVION_PROFILE_HANDOVER", &left);
    if (left) mark += "hand-over left\n";
    // The second update's build is this one's successor alone, and it takes none of this
    // one's settings.
    const char* secondUrl = std::getenv("TARVION_DUMMY_UPDATE_URL");
    const char* secondSha = std::getenv("TARVION_DUMMY_UPDATE_SHA");
    const bool second = secondUrl != nullptr;
    const std::string url = secondUrl ? secondUrl : "";
    const std::string sha = secondSha ? secondSha : "";
    const bool whileTaking = std::getenv("TARVION_DUMMY_UPDATE_WHILE_TAKING") != nullptr;
    const char* heldMs = std::getenv("TARVION_DUMMY_NAME_HELD_MS");
    const char* heldUntilName = std::getenv("TARVION_DUMMY_NAME_HELD_UNTIL");
    if (heldMs) {
        heldForGood = std::atoi(heldMs) < 0;
        heldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(heldMs));
        updater::installFileOps().moveRunningFile = &moveUnlessHeld;
    }
    if (heldUntilName) {
        heldUntilFile = heldUntilName;
        updater::installFileOps().moveRunningFile = &moveUnlessHeld;
    }
    for (const char* own : {"TARVION_DUMMY_UPDATE_URL", "TARVION_DUMMY_UPDATE_SHA", "TARVION_DUMMY_UPDATE_WHILE_TAKING",
                            "TARVION_DUMMY_NAME_HELD_MS", "TARVION_DUMMY_NAME_HELD_UNTIL"})
        plat::unsetEnv(own);
    if (second) plat::setEnv("TARVION_DUMMY_MARK", ".ran2");
    // The program's part once it is up, as its main loop starts it: from the download's name
    // onto the program's, on a thread of its own.
    if (const char* retry = std::getenv("TARVION_DUMMY_NAME_RETRY_MS")) {
        updater::programNameRetryMs() = std::atoi(retry);
        updater::starterEndWaitMs() = std::atoi(retry);
    }
    const bool taking = updater::takeProgramNameAsync();
    if (second && whileTaking) mark += "update while taking the name: " + installOffered(url, sha) + "\n";
    while (updater::takingProgramName()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (taking) {
        std::string title, text;
        mark += updater::takeProgramNameNotice(title, text) ? "kept its download's name: " + text + "\n"
                                                            : "took the name\n";
    }
    // A second update, from this copy the first one started, as its player would start it:
    // the offer is this copy's alone, and the build it starts marks beside it under its own name.
    if (second && !whileTaking) mark += "second update: " + installOffered(url, sha) + "\n";
    // Its process id first, so that a test can wait for it to end before it reads the mark (a
    // program writing or moving a file may still hold it for a moment).
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    std::ofstream(std::filesystem::path(self).concat(markSuffix + ".pid"), std::ios::binary) << pid;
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
