// The update install on Windows: the verified download is started from "Tarvion.exe.new"
// while the running Tarvion.exe keeps its name; once up, the new build moves its own file
// onto Tarvion.exe when the copy that started it has ended and the old image has let go, and
// the next start clears what is left. A stand-in program plays the running Tarvion.exe and
// the new build.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/process.h"
#include "platform/system/exe.h"
#include "platform/system/hash.h"
#include "tests/platform/win32/running_stand_in.h"
#include "tests/platform/win32/support.h"
#include "tests/updater/helpers.h"
#include "updater/steps.h"
#include "updater/updater.h"

namespace {

using namespace win_test;
using updater_test::OtherDownload;
using updater_test::otherDownloads;

// Waits up to `limit` for `done`; the limit only bounds a hang.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool listed(const std::string& name) {
    std::vector<std::string> names;
    return plat::runningProcessNames(names) && std::find(names.begin(), names.end(), name) != names.end();
}

// Ends every process whose image is `file` (one a failed test leaves waiting for minutes).
void endProgramsRunningFrom(const fs::path& file) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                     entry.th32ProcessID);
        if (!process) continue;
        std::vector<wchar_t> name(32768);
        DWORD size = static_cast<DWORD>(name.size());
        if (QueryFullProcessImageNameW(process, 0, name.data(), &size) &&
            CompareStringOrdinal(name.data(), static_cast<int>(size), file.c_str(), -1, TRUE) == CSTR_EQUAL) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 10000);
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

// Removes a file a program may still hold open (Windows refuses until it lets go).
bool removeOnceLetGo(const fs::path& path) {
    std::error_code error;
    for (int i = 0; i < 300 && (fs::remove(path, error), fs::exists(path)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !fs::exists(path);
}

class RunningSwap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready());
        exe = dir.at("Tarvi\xC3\xB3n") / "Tarvion.exe";
        fs::create_directories(exe.parent_path());
        fs::copy_file(UPDATER_DUMMY_EXE, exe);
        oldBuild = test_files::read(exe);
        // The new build: the stand-in with bytes after its image (which Windows ignores),
        // past the minimum size.
        payload = test_files::paddedTo(oldBuild + "the new build", 600000);
        server.serve("Tarvion-2.2.0.exe", payload);
        dir.write("payload", payload);
        digest = plat::sha256File(dir.file("payload"));
        ASSERT_EQ(digest.size(), 64u);
    }
    updater::UpdateInfo info() const {
        updater::UpdateInfo i;
        i.available = true;
        i.version = "2.2.0";
        i.url = server.url("/Tarvion-2.2.0.exe");
        i.sha256 = digest;
        return i;
    }
    void TearDown() override {
        old.reset();
        for (const char* suffix : {"", ".new", ".old"}) endProgramsRunningFrom(at(suffix));
    }
    fs::path at(const char* suffix) const { return u8path(utf8(exe) + suffix); }
    // Starts the "running" executable, which runs until endOld, and waits until it has marked
    // that it runs.
    void startOld() {
        old = std::make_unique<RunningStandIn>(exe);
        ASSERT_TRUE(old->started());
        ASSERT_TRUE(waitForFile(at(".ran")));
        ASSERT_TRUE(removeOnceLetGo(at(".ran")));
    }
    void endOld() { old->end(); }
    // The mark the new build leaves once it has taken the name or given up, read once it has
    // ended: until then it may also still run from the program's name, which a next case
    // writes.
    std::string markOf(const char* suffix = ".ran") const { return markOnceItsWriterEnded(at(suffix)); }

    LoopbackServer server;
    TempFolder dir;
    fs::path exe;
    std::string oldBuild, payload, digest;
    std::unique_ptr<RunningStandIn> old;
};

const char* const kInstalled = "Updated to 2.2.0 - restarting...";
const char* const kTookTheName = "ran as successor\ntook the name\n";

TEST_F(RunningSwap, TheNewBuildRunsFromItsDownloadAndTakesTheNameOnceTheCurrentOneHasEnded) {
    startOld();
    const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
    ASSERT_EQ(out.state, updater::UpdateInstalled) << out.message;
    EXPECT_EQ(out.message, kInstalled);
    // While the current version runs, its image keeps the name: nothing was moved.
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the running version lost its name";
    EXPECT_FALSE(fs::exists(at(".old")));
    EXPECT_TRUE(listed("Tarvion.exe.new")) << "the new build does not run from its download";
    endOld();
    // Started as the successor, with nothing of the hand-over left in its environment.
    EXPECT_EQ(markOf(), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload) << "the new build does not have the name";
    EXPECT_FALSE(fs::exists(at(".new")));
    EXPECT_FALSE(fs::exists(at(".old")));
}

// The copy the update started updates again, as its player would from its card: its image
// has the program's name by then, the download goes to the same companion name, and the
// build it starts takes the name once that copy has ended.
TEST_F(RunningSwap, ASecondUpdateFromTheCopyTheFirstStartedReplacesTheProgram) {
    const std::string second = test_files::paddedTo(oldBuild + "the second new build", 700000);
    server.serve("Tarvion-2.3.0.exe", second);
    dir.write("second", second);
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_UPDATE_URL", server.url("/Tarvion-2.3.0.exe")));
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_UPDATE_SHA", plat::sha256File(dir.file("second"))));
    const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
    plat::unsetEnv("TARVION_DUMMY_UPDATE_URL");
    plat::unsetEnv("TARVION_DUMMY_UPDATE_SHA");
    ASSERT_EQ(out.state, updater::UpdateInstalled) << out.message;
    EXPECT_EQ(markOf(), std::string(kTookTheName) + "second update: Updated to 2.3.0 - restarting...\n");
    EXPECT_EQ(markOf(".ran2"), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == second) << "the program's name does not hold the second update";
    EXPECT_FALSE(fs::exists(at(".new")));
    EXPECT_FALSE(fs::exists(at(".old")));
}

TEST_F(RunningSwap, AFailedVerificationLeavesTheRunningProgramAlone) {
    startOld();
    updater::UpdateInfo bad = info();
    bad.sha256 = std::string(64, '0');
    const updater::InstallOutcome out = updater::installUpdate(bad, utf8(exe));
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, "The download didn't pass verification, so nothing was changed.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    EXPECT_FALSE(fs::exists(at(".old")));
    EXPECT_FALSE(fs::exists(at(".new")));
}

TEST_F(RunningSwap, ADownloadThatIsNotAWindowsProgramIsRefused) {
    std::string notPe = payload;
    notPe[0] = '\x7f';
    notPe[1] = 'E';
    server.serve("elf", notPe);
    dir.write("elf", notPe);
    updater::UpdateInfo i = info();
    i.url = server.url("/elf");
    i.sha256 = plat::sha256File(dir.file("elf"));
    EXPECT_EQ(updater::installUpdate(i, utf8(exe)).state, updater::UpdateFailed);
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
}


std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(utf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(RunningSwap, ANewBuildThatWillNotStartLeavesTheCurrentVersion) {
    // Passes the size, header and hash tests, but no system can run it.
    std::string broken = "MZ" + std::string("not really a program");
    broken.resize(600000, '\x01');
    server.serve("broken.exe", broken);
    dir.write("broken", broken);
    updater::UpdateInfo i = info();
    i.url = server.url("/broken.exe");
    i.sha256 = plat::sha256File(dir.file("broken"));
    startOld();
    const std::vector<std::string> before = entriesOf(exe.parent_path());
    // The player's retry meets the same folder and ends the same way: nothing piles up,
    // and the running program's file is back under its own name.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const updater::InstallOutcome out = updater::installUpdate(i, utf8(exe));
        EXPECT_EQ(out.state, updater::UpdateFailed) << "attempt " << attempt;
        EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
        EXPECT_TRUE(test_files::read(exe) == oldBuild) << "attempt " << attempt << ": the current version is not back";
        EXPECT_EQ(entriesOf(exe.parent_path()), before) << "attempt " << attempt;
    }
}

// New builds that Windows starts but that end before they are up: one whose DLL is missing
// (c0000135, after a control run with the DLL beside it), one that exits, one that takes the
// hand-over and then exits (as a build whose window or renderer fails), and one that crashes
// (an access violation, c0000005).
TEST_F(RunningSwap, ANewBuildThatDiesAtOnceLeavesTheCurrentVersion) {
    std::string needsLibrary = test_files::read(UPDATER_DUMMY_NEEDS_LIBRARY);
    ASSERT_FALSE(needsLibrary.empty());
    needsLibrary = test_files::paddedTo(needsLibrary, 600000);
    server.serve("needs-library.exe", needsLibrary);
    dir.write("needs-library", needsLibrary);
    updater::UpdateInfo withLibrary = info();
    withLibrary.url = server.url("/needs-library.exe");
    withLibrary.sha256 = plat::sha256File(dir.file("needs-library"));
    const fs::path library = exe.parent_path() / fs::path(UPDATER_DUMMY_LIBRARY).filename();
    fs::copy_file(UPDATER_DUMMY_LIBRARY, library);
    startOld();
    ASSERT_EQ(updater::installUpdate(withLibrary, utf8(exe)).state, updater::UpdateInstalled)
        << "the build itself runs";
    endOld();
    ASSERT_EQ(markOf(), kTookTheName);
    // Back to the old build, for the cases below: the new one, its mark, its DLL and the
    // previous version go once their programs have let go of them.
    for (const fs::path& gone : {at(".ran"), library, exe})
        ASSERT_TRUE(removeOnceLetGo(gone)) << utf8(gone);
    test_files::write(exe, oldBuild);

    const struct {
        const char* name;
        updater::UpdateInfo offer;
        const char* variable;
    } cases[] = {
        {"its DLL is missing", withLibrary, nullptr},
        {"it exits at once", info(), "TARVION_DUMMY_EXIT"},
        {"it fails before it is up", info(), "TARVION_DUMMY_FAIL_UP"},
        {"it crashes", info(), "TARVION_DUMMY_CRASH"},
    };
    const int savedWait = updater::successorStartWaitMs();
    updater::successorStartWaitMs() = 10000;
    startOld();
    const std::vector<std::string> before = entriesOf(exe.parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.variable) {
            ASSERT_TRUE(plat::setEnv(c.variable, "1"));
        }
        const updater::InstallOutcome out = updater::installUpdate(c.offer, utf8(exe));
        if (c.variable) plat::unsetEnv(c.variable);
        EXPECT_EQ(out.state, updater::UpdateFailed);
        EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
        EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the current version is not back";
        EXPECT_EQ(entriesOf(exe.parent_path()), before);
    }
    updater::successorStartWaitMs() = savedWait;
}

// The player quits while the install waits for a new build that has said nothing: the exit
// ends that build before it goes on, and the current version has its name throughout.
TEST_F(RunningSwap, AQuitDuringTheWaitEndsTheNewBuildAndKeepsTheCurrentOne) {
    startOld();
    const std::vector<std::string> before = entriesOf(exe.parent_path());
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_SILENT", "1"));
    updater::ExitControl control;
    updater::InstallOutcome out;
    std::thread install([&] { out = updater::installUpdate(info(), utf8(exe), &control); });
    bool started = false;
    for (int i = 0; i < 1200 && !started; ++i) {
        started = listed("Tarvion.exe.new");
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    plat::unsetEnv("TARVION_DUMMY_SILENT");
    EXPECT_TRUE(started) << "the new build was not started from its download";
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the build that has not said it runs has the name";
    updater::stopForExit(control, 2000);
    // As the exit goes on: nothing of the new one is left.
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    EXPECT_EQ(entriesOf(exe.parent_path()), before);
    install.join();
    EXPECT_EQ(out.state, updater::UpdateFailed);
}

// Starts the new build; once it has ended, something keeps its file open without delete
// sharing until the test lets go, as a crash dialog keeps a crashed build's image.
struct HeldAfterItsEnd {
    static inline HANDLE held = INVALID_HANDLE_VALUE;
    static plat::SuccessorStart launch(const std::string& path, const std::atomic<bool>* stop, unsigned long* stuck) {
        const plat::SuccessorStart start = plat::launchSuccessor(path, 10000, stop, stuck);
        held = CreateFileW(u8path(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        return start;
    }
};

TEST_F(RunningSwap, TheWayBackDoesNotWaitForTheFailedBuildsFile) {
    startOld();
    const updater::InstallFileOps saved = updater::installFileOps();
    updater::installFileOps().launch = &HeldAfterItsEnd::launch;
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_EXIT", "1"));
    const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
    plat::unsetEnv("TARVION_DUMMY_EXIT");
    updater::installFileOps() = saved;
    ASSERT_NE(HeldAfterItsEnd::held, INVALID_HANDLE_VALUE) << "the new build's file could not be held";
    EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the current version does not have its name";
    EXPECT_FALSE(fs::exists(at(".old")));
    CloseHandle(HeldAfterItsEnd::held);
    // Once nothing holds it, a start clears it.
    EXPECT_TRUE(waitUntil([&] {
        updater::deleteOldExeAt(utf8(exe));
        return !fs::exists(at(".new"));
    })) << "the failed build's file stays";
}

// A download under way can be moved by nothing else, and the exit stops it and leaves nothing
// of it behind.
TEST_F(RunningSwap, TheExitStopsADownloadAndDeletesWhatItWrote) {
    updater::ExitControl control;
    updater::InstallOutcome out;
    const fs::path partial = at(".new");
    EXPECT_TRUE(endsWithin(std::chrono::seconds(20), server, [&] {
        updater::UpdateInfo i = info();
        i.url = server.url("/trickle/600000");
        std::thread install([&] { out = updater::installUpdate(i, utf8(exe), &control); });
        server.waitForRequest();
        EXPECT_TRUE(waitForFile(partial, std::chrono::seconds(30)));
        // While it is written, nothing else can move it onto another name (the program's).
        EXPECT_FALSE(MoveFileExW(partial.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_TRUE(test_files::read(exe) == oldBuild);
        updater::stopForExit(control, 2000);
        EXPECT_FALSE(fs::exists(partial));
        install.join();
    })) << "the download went on after the exit";
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the running program's file changed";
    EXPECT_FALSE(fs::exists(at(".old")));
}

// Starts the new build from a file that another program holds open without delete sharing
// from before the start on (a scanner, a sync client): the file runs, but cannot be moved.
struct HeldFromTheStart {
    static inline HANDLE held = INVALID_HANDLE_VALUE;
    static plat::SuccessorStart launch(const std::string& path, const std::atomic<bool>* stop, unsigned long* stuck) {
        held = CreateFileW(u8path(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        return plat::launchSuccessor(path, 10000, stop, stuck);
    }
};

// The new build is up, and its file is held: let go of after a moment, it takes the name;
// held for good, it gives up (here soon, although the installing copy, this test, never
// ends) and says that the next start runs the current version, which keeps the name.
TEST_F(RunningSwap, TheNewBuildTakesTheNameOnceItsFileIsLetGoOfOrLeavesItToTheCurrentOne) {
    const struct {
        const char* name;
        int releaseAfterMs;  // -1: held until the new build has given up
        const char* retryMs;
        bool taken;
    } cases[] = {
        {"held for a moment", 2000, nullptr, true},
        {"held for good", -1, "1500", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_files::write(exe, oldBuild);
        const updater::InstallFileOps saved = updater::installFileOps();
        updater::installFileOps().launch = &HeldFromTheStart::launch;
        if (c.retryMs) {
            ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_NAME_RETRY_MS", c.retryMs));
        }
        const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
        plat::unsetEnv("TARVION_DUMMY_NAME_RETRY_MS");
        updater::installFileOps() = saved;
        ASSERT_NE(HeldFromTheStart::held, INVALID_HANDLE_VALUE) << "the download could not be held";
        EXPECT_EQ(out.state, updater::UpdateInstalled) << out.message;
        EXPECT_EQ(out.message, kInstalled);
        if (c.releaseAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.releaseAfterMs));
            CloseHandle(HeldFromTheStart::held);
        }
        const std::string mark = markOf();
        if (c.releaseAfterMs < 0) CloseHandle(HeldFromTheStart::held);
        if (c.taken) {
            EXPECT_EQ(mark, kTookTheName);
            EXPECT_TRUE(test_files::read(exe) == payload) << "the new build does not have the name";
            EXPECT_FALSE(fs::exists(at(".new")));
        } else {
            EXPECT_EQ(mark, "ran as successor\nkept its download's name: This version runs from \"" + utf8(at(".new")) +
                                "\" for now: that file could not take the name \"" + utf8(exe) +
                                "\" (another program may be using it). The next start runs the previous version "
                                "from \"" +
                                utf8(exe) + "\", which offers the update again.\n");
            EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the current version lost its name";
            EXPECT_TRUE(test_files::read(at(".new")) == payload);
        }
        EXPECT_FALSE(fs::exists(at(".old")));
        ASSERT_TRUE(removeOnceLetGo(at(".ran")));
        ASSERT_TRUE(!fs::exists(at(".new")) || removeOnceLetGo(at(".new")));
    }
}

// The name comes to lead to the new build between its word and its own move (an older build
// that started it moves the file itself once it has heard the word): the new build sees that it
// has the name, rather than failing its own move and telling the player that the next start
// runs the previous version.
TEST_F(RunningSwap, ANameThatAlreadyLeadsToTheNewBuildIsTaken) {
    const fs::path letGo = dir.at("let-go");
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_NAME_HELD_UNTIL", utf8(letGo)));
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_NAME_RETRY_MS", "20000"));
    const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
    plat::unsetEnv("TARVION_DUMMY_NAME_HELD_UNTIL");
    plat::unsetEnv("TARVION_DUMMY_NAME_RETRY_MS");
    ASSERT_EQ(out.state, updater::UpdateInstalled) << out.message;
    // As the older starter does it, after the word: a running image can be moved. A file that
    // any program has open cannot be replaced under Wine, and the new build looks at the name
    // for a moment every quarter of a second: the move is tried again for a moment, as a
    // program moving a file that something has open for a moment would.
    bool moved = false;
    for (int i = 0; i < 50 && !(moved = MoveFileExW(at(".new").c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(moved) << GetLastError();
    EXPECT_EQ(markOf(), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload) << "the new build does not have the name";
    EXPECT_FALSE(fs::exists(at(".new")));
}

// The new build takes the name with its own file alone. While its move waits (the name held),
// the player asks it for the next update, which waits until the move is over; and another
// install moves the running build's file aside and puts a file of its own at the download's
// name: one cut short, one that did not pass verification, or the next build, running from
// there before its word. When the name is let go of, it keeps the previous version: no file
// but the new build's own ever moves onto the program's name. Every card is true.
TEST_F(RunningSwap, TheProgramsNameOnlyEverGetsTheNewBuildsOwnFile) {
    const std::string next = test_files::paddedTo(oldBuild + "the next build", 700000);
    server.serve("Tarvion-2.3.0.exe", next);
    for (const OtherDownload& c : otherDownloads(next)) {
        SCOPED_TRACE(c.name);
        test_files::write(exe, oldBuild);
        const fs::path letGo = dir.at("let-go");
        std::error_code ignored;
        fs::remove(letGo, ignored);
        const std::vector<std::pair<const char*, std::string>> settings = {
            {"TARVION_DUMMY_NAME_HELD_UNTIL", utf8(letGo)},
            {"TARVION_DUMMY_NAME_RETRY_MS", "3000"},
            {"TARVION_DUMMY_UPDATE_URL", server.url("/Tarvion-2.3.0.exe")},
            {"TARVION_DUMMY_UPDATE_SHA", std::string(64, 'b')},
            {"TARVION_DUMMY_UPDATE_WHILE_TAKING", "1"},
        };
        for (const auto& [name, value] : settings) ASSERT_TRUE(plat::setEnv(name, value));
        const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
        for (const auto& setting : settings) plat::unsetEnv(setting.first);
        ASSERT_EQ(out.state, updater::UpdateInstalled) << out.message;
        // The other install moves the running build's file aside and writes its own.
        ASSERT_TRUE(MoveFileExW(at(".new").c_str(), at(".old").c_str(), MOVEFILE_REPLACE_EXISTING));
        test_files::write(at(".new"), c.bytes);
        std::unique_ptr<RunningStandIn> other;
        if (c.runs) {
            ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_SILENT", "1"));
            other = std::make_unique<RunningStandIn>(at(".new"));
            plat::unsetEnv("TARVION_DUMMY_SILENT");
            ASSERT_TRUE(other->started());
            ASSERT_TRUE(waitUntil([] { return listed("Tarvion.exe.new"); }));
        }
        test_files::write(letGo, "");
        const std::string mark = markOf();
        other.reset();
        EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the program's name got a file that is not the new build's";
        EXPECT_EQ(mark, "ran as successor\nupdate while taking the name: The last update is still finishing: this "
                        "version is taking the program's name. Try again in a minute.\nkept its download's name: "
                        "This version runs from \"" + utf8(at(".new")) + "\" for now: that file could not take the "
                        "name \"" + utf8(exe) + "\" (another file took the name it was started under). The next "
                        "start runs the previous version from \"" + utf8(exe) +
                            "\", which offers the update again.\n");
        ASSERT_TRUE(removeOnceLetGo(at(".old")));
        ASSERT_TRUE(!fs::exists(at(".new")) || removeOnceLetGo(at(".new")));
    }
}

// An earlier attempt's download that another program holds open without delete sharing can
// be neither deleted nor moved: the card names it, and nothing is downloaded.
TEST_F(RunningSwap, ADownloadsNameThatStaysHeldIsNamedAndNothingIsDownloaded) {
    startOld();
    test_files::write(at(".new"), "an earlier attempt's download");
    HANDLE held = CreateFileW(at(".new").wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
    CloseHandle(held);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message,
              "Couldn't delete Tarvion.exe.new (is another program using it?). Close that program or delete the "
              "file, and try again.");
    EXPECT_TRUE(server.requests().empty()) << "the download began";
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    EXPECT_EQ(test_files::read(at(".new")), "an earlier attempt's download");
    EXPECT_FALSE(fs::exists(at(".old")));
}

// A program still runs from an earlier attempt's download (a new build whose starter was
// killed): its file is moved aside to the old file's name, and the install goes on.
TEST_F(RunningSwap, ADownloadsNameAProgramRunsFromIsMovedAsideAndTheInstallGoesOn) {
    fs::copy_file(UPDATER_DUMMY_EXE, at(".new"));
    ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_SILENT", "1"));
    RunningStandIn left(at(".new"));
    plat::unsetEnv("TARVION_DUMMY_SILENT");
    ASSERT_TRUE(left.started());
    ASSERT_TRUE(waitUntil([] { return listed("Tarvion.exe.new"); }));
    const updater::InstallOutcome out = updater::installUpdate(info(), utf8(exe));
    ASSERT_EQ(out.state, updater::UpdateInstalled) << out.message;
    EXPECT_EQ(markOf(), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload) << "the new build does not have the name";
    EXPECT_TRUE(test_files::read(at(".old")) == oldBuild) << "the running download was not moved aside";
    EXPECT_FALSE(fs::exists(at(".new")));
    // Once that program has ended, a start clears its file.
    left.end();
    EXPECT_TRUE(waitUntil([&] {
        updater::deleteOldExeAt(utf8(exe));
        return !fs::exists(at(".old"));
    }));
}

// A new build that has not said it is up ends with the copy that started it: killed during
// the wait, or before the new build has even read its hand-over (a start slowed by a scanner).
// Nothing runs from the download afterwards, and a start clears it.
TEST_F(RunningSwap, ANewBuildThatHasNotSaidItIsUpEndsWithItsStarter) {
    const struct {
        const char* name;
        const char* lateMs;
    } cases[] = {
        {"during its wait", nullptr},
        {"before it has read its hand-over", "3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::copy_file(UPDATER_DUMMY_EXE, at(".new"));
        ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_SILENT", "1"));
        if (c.lateMs) {
            ASSERT_TRUE(plat::setEnv("TARVION_DUMMY_LATE_MS", c.lateMs));
        }
        StartedProgram starter(UPDATER_STARTER, at(".new"));
        plat::unsetEnv("TARVION_DUMMY_SILENT");
        plat::unsetEnv("TARVION_DUMMY_LATE_MS");
        ASSERT_TRUE(starter.started());
        ASSERT_TRUE(waitUntil([] { return listed("Tarvion.exe.new"); })) << "the new build was not started";
        starter.end();
        EXPECT_TRUE(waitUntil([] { return !listed("Tarvion.exe.new"); })) << "the new build outlived its starter";
        endProgramsRunningFrom(at(".new"));
        EXPECT_TRUE(waitUntil([&] {
            updater::deleteOldExeAt(utf8(exe));
            return !fs::exists(at(".new"));
        }));
        EXPECT_TRUE(test_files::read(exe) == oldBuild);
    }
}

// Once it has said it is up, the new build outlives the copy that started it, and takes the
// name when the current version's image lets go of it.
TEST_F(RunningSwap, ANewBuildThatHasSaidItIsUpOutlivesItsStarter) {
    startOld();
    test_files::write(at(".new"), payload);
    StartedProgram starter(UPDATER_STARTER, at(".new"));
    ASSERT_TRUE(starter.started());
    EXPECT_EQ(starter.exitCode(), 0) << "the new build did not come up";
    endOld();
    EXPECT_EQ(markOf(), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload) << "the new build does not have the name";
    EXPECT_FALSE(fs::exists(at(".new")));
}

TEST(StartupPath, TheOldCompanionIsThatOfTheNameTheProgramStartedUnder) {
    // The probe moves its own file to "Tarvion.exe.moved", as an install moves it to
    // ".old", and then clears the old companion: that of "Tarvion.exe", never the other.
    TempFolder dir;
    const fs::path exe = dir.at("Tarvion.exe");
    fs::copy_file(UPDATER_PATH_PROBE, exe);
    dir.write("Tarvion.exe.old", "from the update before");
    dir.write("Tarvion.exe.moved.old", "not ours to delete");
    EXPECT_TRUE(runCommand("\"" + utf8(exe) + "\" >NUL"));
    EXPECT_FALSE(fs::exists(dir.at("Tarvion.exe.old")));
    EXPECT_TRUE(fs::exists(dir.at("Tarvion.exe.moved.old")));
}

}  // namespace
