#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/base/atomic_file.h"
#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/system/exe.h"
#include "platform/system/hash.h"
#include "tests/support/forked_child.h"
#include "tests/support/immutable_file.h"
#include "tests/support/profile_lock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/stalled_fuse.h"
#include "tests/support/stopping_terminal.h"
#include "tests/support/unprivileged.h"
#include "tests/updater/helpers.h"
#include "updater/steps.h"
#include "updater/updater.h"

namespace {

using namespace updater_test;

const char* const kNotVerified = "The download didn't pass verification, so nothing was changed.";
// The fixture's executable is called "Tarvion"; the message names the file it could not replace.
const char* const kNoPermission =
    "Couldn't replace Tarvion (no permission in this folder?). Move Tarvion to your Desktop or "
    "Documents and try again.";
const char* const kNotInstalled = "Couldn't install the update - your current version is unchanged.";
const char* const kDownloadFailed = "Download failed - check your internet connection and try again.";

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A folder holding the "running" executable (a stand-in, never the test binary) and a new
// build on the loopback server: the dummy program padded past the minimum size.
class InstallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready());
        exe = dir.file("Tarvion");
        oldBuild = plat::executableMagic() + std::string("the build that runs now");
        test_files::write(exe, oldBuild);
        payload = test_files::read(UPDATER_DUMMY_EXE);
        ASSERT_FALSE(payload.empty());
        payload = test_files::paddedTo(payload, 600000);
        server.serve("Tarvion-2.2.0", payload);
        test_files::write(dir.file("payload"), payload);
        digest = plat::sha256File(dir.file("payload"));
        ASSERT_EQ(digest.size(), 64u);
    }

    updater::UpdateInfo info(const std::string& sha, const std::string& path = "/Tarvion-2.2.0") const {
        updater::UpdateInfo i;
        i.available = true;
        i.version = "2.2.0";
        i.url = server.url(path);
        i.sha256 = sha;
        return i;
    }

    void expectUnchanged() const {
        EXPECT_TRUE(test_files::read(exe) == oldBuild);
        EXPECT_FALSE(fs::exists(exe + ".new"));
    }

    LoopbackServer server;
    TempFolder dir;
    std::string exe, oldBuild, payload, digest;
};

// The processes that run from this file (their image, as /proc tells).
std::vector<pid_t> runningFrom(const std::string& path) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(e.path() / "exe", error) == fs::path(path))
            pids.push_back(static_cast<pid_t>(std::atoi(e.path().filename().c_str())));
    }
    return pids;
}

bool runsFrom(const std::string& path) { return !runningFrom(path).empty(); }

// Waits until a program runs from the file.
bool waitUntilRunningFrom(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (runsFrom(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Whether a program other than `except` runs from a file of this folder, under whatever name
// it has now (one whose name is gone shows as "name (deleted)").
bool anyRunsIn(const fs::path& folder, pid_t except = -1) {
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        std::error_code error;
        const fs::path image = fs::read_symlink(e.path() / "exe", error);
        if (!error && image.parent_path() == folder && std::atoi(e.path().filename().c_str()) != except) return true;
    }
    return false;
}

// The new build's mark (whole: it is written under another name first), read once the stand-ins
// but `except` have ended: until then one may still run from the program's name (which a next
// case writes) and another may still be at work. "" when none comes.
std::string markOfWithout(const std::string& exe, pid_t except, const std::string& suffix = ".ran") {
    if (!test_files::waitForFile(exe + suffix)) return std::string();
    const fs::path folder = fs::path(exe).parent_path();
    for (int i = 0; i < 3000 && anyRunsIn(folder, except); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(anyRunsIn(folder, except)) << "a stand-in still runs";
    return test_files::read(exe + suffix);
}

std::string markOf(const std::string& exe, const std::string& suffix = ".ran") { return markOfWithout(exe, -1, suffix); }

const char* const kTookTheName = "ran as successor\ntook the name\n";

TEST_F(InstallFixture, GoodHashStartsTheNewBuildWhichTakesTheName) {
    const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
    EXPECT_EQ(out.state, updater::UpdateInstalled);
    EXPECT_EQ(out.message, "Updated to 2.2.0 - restarting...");
    // Started as the successor, with nothing of the hand-over left in its environment; once
    // it has said that it runs, it takes the program's name itself.
    EXPECT_EQ(markOf(exe), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload);
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_FALSE(fs::exists(exe + ".new"));
    EXPECT_NE(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::none);
}

// The copy an update started from the download's name updates again: the download goes to
// the same companion name, and the build it starts takes the program's name in turn.
TEST_F(InstallFixture, ASecondUpdateFromTheCopyTheFirstStartedReplacesTheProgram) {
    const std::string second = test_files::paddedTo(payload.substr(0, payload.size() - 1) + "2", 700000);
    server.serve("Tarvion-2.3.0", second);
    dir.write("second", second);
    ScopedEnv url("TARVION_DUMMY_UPDATE_URL", server.url("/Tarvion-2.3.0"));
    ScopedEnv sha("TARVION_DUMMY_UPDATE_SHA", plat::sha256File(dir.file("second")));
    EXPECT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    EXPECT_EQ(markOf(exe), "ran as successor\ntook the name\nsecond update: Updated to 2.3.0 - restarting...\n");
    EXPECT_EQ(markOf(exe, ".ran2"), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == second) << "the program's name does not hold the second update";
    EXPECT_FALSE(fs::exists(exe + ".new"));
    EXPECT_FALSE(fs::exists(exe + ".old"));
}

// After its word the new build takes the program's name itself: a file held for a moment
// does not defeat it, and a name it cannot get for good is told truly, with the system's
// reason and the current version still at the name. The installing copy's part ends with the
// word either way.
TEST_F(InstallFixture, TheNewBuildTakesTheProgramsNameOnceItIsUp) {
    const auto keptText = [&](const std::string& why) {
        return "ran as successor\nkept its download's name: This version runs from \"" + exe +
               ".new\" for now: that file could not take the name \"" + exe + "\" (" + why +
               "). The next start runs the previous version from \"" + exe + "\", which offers the update again.\n";
    };
    const struct {
        const char* name;
        const char* heldMs;  // how long the new file cannot be moved; -1: for good
        bool folderAtOld;    // a folder where a second name of the program would go
        bool immutable;      // the program's name is an immutable file (root only)
        bool taken;
    } cases[] = {
        {"nothing in the way", nullptr, false, false, true},
        {"a folder at the old file's name", nullptr, true, false, true},
        {"held for a moment", "1500", false, false, true},
        {"held for good", "-1", false, false, false},
        {"an immutable file at the name", nullptr, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(exe + ".ran");
        fs::remove_all(exe + ".old");
        fs::remove(exe);
        test_files::write(exe, oldBuild);
        if (c.folderAtOld) fs::create_directory(exe + ".old");
        if (c.immutable && !setImmutable(exe, true)) {
            std::printf("[ note ] %s: no immutable files here\n", c.name);
            continue;
        }
        ScopedEnv held("TARVION_DUMMY_NAME_HELD_MS", c.heldMs);
        ScopedEnv retry("TARVION_DUMMY_NAME_RETRY_MS", "4000");
        const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
        EXPECT_EQ(out.state, updater::UpdateInstalled);
        EXPECT_EQ(out.message, "Updated to 2.2.0 - restarting...");
        const std::string mark = markOf(exe);
        if (c.immutable) setImmutable(exe, false);
        if (c.taken) {
            EXPECT_EQ(mark, kTookTheName);
            EXPECT_TRUE(test_files::read(exe) == payload);
            EXPECT_FALSE(fs::exists(exe + ".new"));
        } else {
            // A file in use never keeps a rename from happening here: the card gives the
            // rename's own reason.
            EXPECT_EQ(mark, keptText("Operation not permitted"));
            EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the name lost the version the next start runs";
            EXPECT_TRUE(test_files::read(exe + ".new") == payload);
        }
        EXPECT_EQ(fs::is_directory(exe + ".old"), c.folderAtOld);
        fs::remove(exe + ".new");
    }
}

// The name comes to lead to the new build between its word and its own move (an older build
// that started it moves the file itself once it has heard the word): the new build sees that
// it has the name, rather than failing its own move and telling the player that the next
// start runs the previous version.
TEST_F(InstallFixture, ANameThatAlreadyLeadsToTheNewBuildIsTaken) {
    const std::string letGo = dir.file("let-go");
    ScopedEnv held("TARVION_DUMMY_NAME_HELD_UNTIL", letGo);
    ScopedEnv retry("TARVION_DUMMY_NAME_RETRY_MS", "20000");
    ASSERT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    // As the older starter does it, after the word.
    ASSERT_TRUE(plat::replaceFile(exe + ".new", exe));
    EXPECT_EQ(markOf(exe), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload);
    EXPECT_FALSE(fs::exists(exe + ".new"));
}

// The new build takes the name with its own file alone. While its move waits (the name held),
// the player asks it for the next update, which waits until the move is over; and another
// install puts a file of its own at the download's name: one cut short, one that did not pass
// verification, or the next build, running from there before its word. When the name is let
// go of, it keeps the previous version: the new build's file lost the download's name, and no
// file but the new build's own ever moves onto the program's name. Every card is true.
TEST_F(InstallFixture, TheProgramsNameOnlyEverGetsTheNewBuildsOwnFile) {
    std::string next = test_files::paddedTo(payload.substr(0, payload.size() - 1) + "3", 700000);
    server.serve("Tarvion-2.3.0", next);
    for (const OtherDownload& c : otherDownloads(next)) {
        SCOPED_TRACE(c.name);
        fs::remove(exe);
        test_files::write(exe, oldBuild);
        fs::remove(exe + ".ran");
        const std::string letGo = dir.file("let-go");
        fs::remove(letGo);
        ScopedEnv held("TARVION_DUMMY_NAME_HELD_UNTIL", letGo);
        ScopedEnv retry("TARVION_DUMMY_NAME_RETRY_MS", "3000");
        ScopedEnv url("TARVION_DUMMY_UPDATE_URL", server.url("/Tarvion-2.3.0"));
        ScopedEnv sha("TARVION_DUMMY_UPDATE_SHA", std::string(64, 'b'));
        ScopedEnv whileTaking("TARVION_DUMMY_UPDATE_WHILE_TAKING", "1");
        ASSERT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
        const std::vector<pid_t> newBuild = runningFrom(exe + ".new");
        ASSERT_EQ(newBuild.size(), 1u);
        // The other install frees the download's name and writes there.
        ASSERT_TRUE(plat::writeFreshFile(exe + ".new", c.bytes));
        pid_t other = -1;
        if (c.runs) {
            ASSERT_TRUE(plat::markExecutable(exe + ".new"));
            ScopedEnv silent("TARVION_DUMMY_SILENT", "1");
            ScopedEnv noWait("TARVION_DUMMY_NAME_HELD_UNTIL", nullptr);
            ScopedEnv noUpdate("TARVION_DUMMY_UPDATE_URL", nullptr);
            ASSERT_TRUE(plat::launchExecutable(exe + ".new"));
            ASSERT_TRUE(waitUntilRunningFrom(exe + ".new"));
            other = runningFrom(exe + ".new").at(0);
        }
        test_files::write(letGo, "");
        const std::string mark = markOfWithout(exe, other);
        if (other > 0) kill(other, SIGKILL);
        EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the program's name got a file that is not the new build's";
        const std::string kept = "This version runs from \"" + exe + ".new\" for now: that file could not take the "
                                 "name \"" + exe + "\" (another file took the name it was started under). The next "
                                 "start runs the previous version from \"" + exe + "\", which offers the update again.";
        EXPECT_EQ(mark, "ran as successor\nupdate while taking the name: The last update is still finishing: this "
                        "version is taking the program's name. Try again in a minute.\nkept its download's name: " +
                            kept + "\n");
        fs::remove(exe + ".new");
    }
}

TEST_F(InstallFixture, UpperCaseHashMatches) {
    EXPECT_EQ(updater::installUpdate(info(upper(digest)), exe).state, updater::UpdateInstalled);
    EXPECT_EQ(markOf(exe), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload);
}

struct BadHashCase {
    const char* name;
    std::string (*make)(const std::string& good);
};

void PrintTo(const BadHashCase& c, std::ostream* os) { *os << c.name; }

class BadHash : public InstallFixture, public ::testing::WithParamInterface<BadHashCase> {};

TEST_P(BadHash, ReplacesNothing) {
    const updater::InstallOutcome out = updater::installUpdate(info(GetParam().make(digest)), exe);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, kNotVerified);
    expectUnchanged();
    EXPECT_FALSE(fs::exists(exe + ".old"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadHash,
    ::testing::Values(
        BadHashCase{"other digest", [](const std::string&) { return std::string(64, 'a'); }},
        BadHashCase{"one digit off",
                    [](const std::string& g) { return g.substr(0, 63) + (g[63] == '0' ? "1" : "0"); }},
        BadHashCase{"trailing space", [](const std::string& g) { return g + " "; }},
        BadHashCase{"leading space", [](const std::string& g) { return " " + g; }},
        BadHashCase{"truncated", [](const std::string& g) { return g.substr(0, 32); }},
        // No published hash: nothing tells the file from a tampered one.
        BadHashCase{"empty", [](const std::string&) { return std::string(); }}),
    [](const ::testing::TestParamInfo<BadHashCase>& i) { return "case" + std::to_string(i.index); });

// 500000 bytes fail verification, and the install says so; 500001 pass it (checked on its own:
// a stand-in cut to that size need not run).
TEST_F(InstallFixture, SizeLimitIsStrictlyAboveFiveHundredThousand) {
    for (size_t size : {size_t(500000), size_t(500001)}) {
        std::string body = payload;
        body.resize(size, '\0');
        server.serve("sized", body);
        test_files::write(dir.file("sized"), body);
        const std::string sha = plat::sha256File(dir.file("sized"));
        EXPECT_EQ(updater::verifyDownload(dir.file("sized"), sha), size == 500001) << size;
    }
    std::string body = payload;
    body.resize(500000, '\0');
    server.serve("sized", body);
    test_files::write(dir.file("sized"), body);
    const updater::InstallOutcome refused =
        updater::installUpdate(info(plat::sha256File(dir.file("sized")), "/sized"), exe);
    EXPECT_EQ(refused.state, updater::UpdateFailed);
    EXPECT_EQ(refused.message, kNotVerified);
    expectUnchanged();
}

TEST_F(InstallFixture, ForeignExecutableHeaderIsRefused) {
    // A Windows build on this platform (or any file not starting like our executables).
    std::string body = "MZ" + payload.substr(2);
    server.serve("foreign", body);
    test_files::write(dir.file("foreign"), body);
    const updater::InstallOutcome out =
        updater::installUpdate(info(plat::sha256File(dir.file("foreign")), "/foreign"), exe);
    EXPECT_EQ(out.message, kNotVerified);
    expectUnchanged();
}

TEST_F(InstallFixture, FailedDownloadChangesNothing) {
    for (const char* path : {"/status/404", "/missing", "/redirect?to=http://127.0.0.1:1/x"}) {
        const updater::InstallOutcome out = updater::installUpdate(info(digest, path), exe);
        EXPECT_EQ(out.state, updater::UpdateFailed) << path;
        EXPECT_EQ(out.message, kDownloadFailed) << path;
        expectUnchanged();
    }
    updater::UpdateInfo plain = info(digest);
    plain.url = "http://example.invalid/Tarvion-2.2.0";  // refused before any connection
    EXPECT_EQ(updater::installUpdate(plain, exe).message, kDownloadFailed);
    expectUnchanged();
}

TEST_F(InstallFixture, SameOrOlderVersionIsNeverInstalled) {
    for (const char* version : {"2.1.1", "2.0.0", "", "junk", "99999999999.0.0"}) {
        updater::UpdateInfo i = info(digest);
        i.version = version;
        const updater::InstallOutcome out = updater::installUpdate(i, exe);
        EXPECT_EQ(out.state, updater::UpdateFailed) << version;
        expectUnchanged();
    }
    EXPECT_TRUE(server.requests().empty()) << "nothing should have been downloaded";
}

TEST_F(InstallFixture, StaleCompanionsAreClearedFirst) {
    test_files::write(exe + ".new", "half of an earlier download");
    test_files::write(exe + ".old", "the build before last");
    ASSERT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    EXPECT_EQ(markOf(exe), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload);
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_FALSE(fs::exists(exe + ".new"));

    // A stale .new is gone even when the next attempt fails.
    test_files::write(exe + ".new", "stale");
    updater::installUpdate(info(std::string(64, 'b')), exe);
    EXPECT_FALSE(fs::exists(exe + ".new"));
}

// Linux tells "Tarvion.NEW" from "Tarvion.new": files whose names differ from the companions
// only in case are the player's own (an older build kept by hand), and no step touches them.
TEST_F(InstallFixture, NamesThatDifferFromTheCompanionsInCaseAreLeftAlone) {
    test_files::write(dir.file("Tarvion.NEW"), "the player's copy");
    test_files::write(dir.file("Tarvion.OLD"), "the player's older build");
    test_files::write(exe + ".old", "the build before last");
    ASSERT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    EXPECT_EQ(markOf(exe), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload);
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_EQ(test_files::read(dir.file("Tarvion.NEW")), "the player's copy");
    EXPECT_EQ(test_files::read(dir.file("Tarvion.OLD")), "the player's older build");
}

// A folder that cannot be written (as a user without privileges): a permission problem, said
// before anything is downloaded. The message names this platform's executable ("tarvion" on
// Linux, not an .exe).
TEST_F(InstallFixture, ReadOnlyFolderEndsInFailureWithNothingChanged) {
    const std::string linuxExe = dir.file("tarvion");
    test_files::write(linuxExe, oldBuild);
    const int result = unprivileged_test::runAsUnprivileged(dir.path(), [&] {
        const updater::InstallOutcome out = updater::installUpdate(info(digest), linuxExe);
        const std::string expected = "Couldn't replace tarvion (no permission in this folder?). Move Tarvion to your "
                                     "Desktop or Documents and try again.";
        if (out.state == updater::UpdateFailed && out.message == expected) return 0;
        std::fprintf(stderr, "the card said: %s\n", out.message.c_str());
        return 1;
    });
    if (result == unprivileged_test::kCannotTell) GTEST_SKIP() << "no user without privileges to act as";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(test_files::read(linuxExe) == oldBuild);
    EXPECT_FALSE(fs::exists(linuxExe + ".new"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(InstallFixture, ADownloadNameThatCannotBeFreedIsNamed) {
    // A folder in the new file's place cannot be deleted, written over or moved aside; the
    // folder itself takes new files, so moving Tarvion elsewhere is no advice.
    fs::create_directory(exe + ".new");
    const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message,
              "Couldn't delete Tarvion.new (is another program using it?). Close that program or delete the file, "
              "and try again.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_TRUE(server.requests().empty()) << "nothing should be downloaded that cannot be kept";
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(InstallFixture, ANewVersionThatCannotBeStartedIsSwappedBackOut) {
    // Passes every check (size, header, hash) but is no program the system can run.
    std::string body = plat::executableMagic() + std::string("not really a program");
    body.resize(600000, '\x01');
    server.serve("unstartable", body);
    test_files::write(dir.file("unstartable"), body);
    const std::vector<std::string> before = entriesOf(dir.dir());
    // The player's retry meets the same folder and ends the same way: nothing piles up.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const updater::InstallOutcome out =
            updater::installUpdate(info(plat::sha256File(dir.file("unstartable")), "/unstartable"), exe);
        EXPECT_EQ(out.state, updater::UpdateFailed) << "Installed would end this program with nothing running";
        EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
        EXPECT_TRUE(test_files::read(exe) == oldBuild) << "attempt " << attempt << ": the current version is not back";
        EXPECT_EQ(entriesOf(dir.dir()), before) << "attempt " << attempt;
    }
}

// Builds the system starts but that end, crash or keep quiet before they are up (one takes
// the hand-over first, as a build whose window or renderer then fails): the card says so, and
// the folder is as it was before the install.
TEST_F(InstallFixture, ANewBuildThatDiesAtOnceIsSwappedBackOut) {
    const int savedWait = updater::successorStartWaitMs();
    updater::successorStartWaitMs() = 3000;
    const std::pair<const char*, const char*> cases[] = {
        {"TARVION_DUMMY_EXIT", "1"},
        {"TARVION_DUMMY_CRASH", "1"},
        {"TARVION_DUMMY_SILENT", "1"},
        {"TARVION_DUMMY_FAIL_UP", "1"},
    };
    const std::vector<std::string> before = entriesOf(dir.dir());
    for (const auto& [variable, value] : cases) {
        SCOPED_TRACE(variable);
        ScopedEnv dies(variable, value);
        const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
        EXPECT_EQ(out.state, updater::UpdateFailed) << "Installed would end this program with nothing running";
        EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
        EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the current version is not back";
        EXPECT_EQ(entriesOf(dir.dir()), before);
    }
    updater::successorStartWaitMs() = savedWait;
}

// The player quits while the install waits for a new build that has said nothing: the exit
// ends that build before it goes on, and the current version has its name throughout.
TEST_F(InstallFixture, AQuitDuringTheWaitEndsTheNewBuildAndKeepsTheCurrentOne) {
    ScopedEnv silent("TARVION_DUMMY_SILENT", "1");
    const std::vector<std::string> before = entriesOf(dir.dir());
    updater::ExitControl control;
    updater::InstallOutcome out;
    std::thread install([&] { out = updater::installUpdate(info(digest), exe, &control); });
    EXPECT_TRUE(waitUntilRunningFrom(exe + ".new")) << "the new build was not started from its download";
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the build that has not said it runs has the name";
    updater::stopForExit(control, 2000);
    // As the exit goes on: nothing of the new one runs or is left.
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    EXPECT_FALSE(runsFrom(exe + ".new"));
    EXPECT_EQ(entriesOf(dir.dir()), before);
    install.join();
    EXPECT_EQ(out.state, updater::UpdateFailed);
}

// The installing copy is ended from outside while it waits for a new build that says
// nothing (a player ends a program that seems stuck; a crash; a power cut): the program's
// name still leads to the current version, and the next start runs it.
TEST_F(InstallFixture, AKillOfTheInstallingCopyDuringTheWaitLeavesTheCurrentVersionAtItsName) {
    const std::string profile = dir.file("profile");
    fs::create_directories(profile);
    ScopedEnv silent("TARVION_DUMMY_SILENT", "1");
    ScopedEnv holds("TARVION_DUMMY_LOCK", profile);
    forked_test::Child install([&](forked_test::Child&) {
        updater::installUpdate(info(digest), exe);
        return 0;
    });
    ASSERT_TRUE(install.started());
    const bool waiting = waitUntilRunningFrom(exe + ".new");
    kill(install.pid(), SIGKILL);
    EXPECT_EQ(install.wait(), 128 + SIGKILL);
    EXPECT_TRUE(waiting) << "the new build was not started from its download";
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the build that never said it runs has the program's name";
    // Until it has said that it is up, a new build lives only as long as its starter, and
    // with it goes its hold on the profile.
    for (int i = 0; i < 1500 && (runsFrom(exe + ".new") || !profileLockIsFree(profile)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<pid_t> left = runningFrom(exe + ".new");
    for (pid_t pid : left) kill(pid, SIGKILL);
    EXPECT_TRUE(left.empty()) << "the new build outlived the copy that started it";
    EXPECT_TRUE(profileLockIsFree(profile)) << "the profile stays held";
}

// Started from a terminal set to `stty tostop`: the new build, which leads a process group
// of its own and so writes from the terminal's background, is not stopped for a line it
// writes before its word.
TEST_F(InstallFixture, ANewBuildWritingToATerminalThatStopsTheBackgroundComesUp) {
    ScopedEnv says("TARVION_DUMMY_SAY", "starting");
    forked_test::Child starter([&](forked_test::Child&) {
        if (!becomeSessionWithStoppingTerminal()) return 10;
        updater::successorStartWaitMs() = 15000;
        const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
        return out.state == updater::UpdateInstalled ? 0 : 1;
    });
    ASSERT_TRUE(starter.started());
    EXPECT_EQ(starter.wait(), 0) << "10: no terminal of its own; 1: the new build was taken for one that would not start";
    EXPECT_EQ(markOf(exe), "ran as successor\ntook the name\n");
}

// Started by something that ignores SIGCHLD (which the program would inherit): a new build
// that ends at once is still seen to end at once, not only when the whole wait is over (and
// then killed under a process id that may be another's by then).
TEST_F(InstallFixture, ANewBuildThatEndsIsSeenAtOnceWhateverTheStarterInherited) {
    ScopedEnv exits("TARVION_DUMMY_EXIT", "1");
    forked_test::Child starter([&](forked_test::Child&) {
        std::signal(SIGCHLD, SIG_IGN);
        plat::prepareProcess();
        updater::successorStartWaitMs() = 300000;
        const auto begun = std::chrono::steady_clock::now();
        const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
        if (out.message != "Tarvion 2.2.0 would not start, so your current version was put back.") return 1;
        return std::chrono::steady_clock::now() - begun < std::chrono::seconds(120) ? 0 : 2;
    });
    ASSERT_TRUE(starter.started());
    EXPECT_EQ(starter.wait(), 0) << "1: the wrong card; 2: the build's end was seen only when the wait ran out";
}

// A new build that takes the profile's lock and forks a child that keeps it (as a message
// box does on X11), and then says nothing: ending it ends the child too, so the profile is
// free for the current version to take back as the install returns. Several rounds: a
// missing wait for the child's end shows only now and then.
TEST_F(InstallFixture, WhatASilentNewBuildForkedEndsWithIt) {
    const int savedWait = updater::successorStartWaitMs();
    updater::successorStartWaitMs() = 1500;
    const std::string profile = dir.file("profile");
    fs::create_directories(profile);
    ScopedEnv forks("TARVION_DUMMY_FORK_LOCK", profile);
    for (int round = 1; round <= 5; ++round) {
        const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
        const bool free = profileLockIsFree(profile);
        EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
        EXPECT_TRUE(free) << "round " << round << ": something the new build started still holds the profile";
    }
    updater::successorStartWaitMs() = savedWait;
}

// A new build that waits in the kernel (here a read the test answers only later) cannot be
// ended: the install comes back within its bounds all the same, names the process on the
// card, and the current version keeps the program's name.
struct StuckRead {
    static inline const std::atomic<bool>* readArrived = nullptr;
    // The start's wait ends once the read has reached the file system, as a silent build's
    // wait runs out.
    static plat::SuccessorStart launch(const std::string& path, const std::atomic<bool>*, unsigned long* stuck) {
        return plat::launchSuccessor(path, 120000, readArrived, stuck);
    }
};

TEST_F(InstallFixture, ANewBuildStuckInTheKernelHoldsTheInstallOnlyWithinItsBounds) {
    StalledFileSystem stalled;
    if (!stalled.start()) GTEST_SKIP() << "no file system of our own here: " << stalled.why();
    const updater::InstallFileOps saved = updater::installFileOps();
    StuckRead::readArrived = &stalled.readArrived();
    updater::installFileOps().launch = &StuckRead::launch;
    ScopedEnv reads("TARVION_DUMMY_READ", stalled.file());
    std::atomic<bool> returned{false};
    updater::InstallOutcome out;
    std::chrono::steady_clock::time_point readAt{}, returnedAt{};
    std::thread install([&] {
        out = updater::installUpdate(info(digest), exe);
        returnedAt = std::chrono::steady_clock::now();
        returned = true;
    });
    // The read is held for two minutes, far past the install's bounds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!stalled.readArrived() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    readAt = std::chrono::steady_clock::now();
    while (!returned && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<pid_t> stuck = runningFrom(exe + ".new");
    stalled.answer();
    install.join();
    updater::installFileOps() = saved;
    ASSERT_TRUE(stalled.readArrived()) << "the new build never read the file";
    // Its bound after the kill, and a wide margin for a busy machine.
    EXPECT_LT(returnedAt - readAt, std::chrono::milliseconds(plat::kEndedSuccessorWaitMs) + std::chrono::seconds(30))
        << "the install waited for the stuck build";
    EXPECT_EQ(out.state, updater::UpdateFailed);
    ASSERT_EQ(stuck.size(), 1u) << "the stuck build should still run as the install returns";
    EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back. Its process (id " +
                               std::to_string(stuck[0]) + ") did not end when told to and is still there.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    // Answered, it ends at last, and nothing of it stays.
    for (int i = 0; i < 500 && runsFrom(exe + ".new"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(runsFrom(exe + ".new"));
}

// The install the home screen starts publishes which process it could not end, for the
// program to know that holder of its profile for what it is; a later outcome clears it.
TEST_F(InstallFixture, TheBuildThatCouldNotBeEndedIsPublished) {
    const updater::InstallFileOps saved = updater::installFileOps();
    updater::installFileOps().launch = [](const std::string&, const std::atomic<bool>*, unsigned long* stuck) {
        *stuck = 4242;
        return plat::SuccessorStart::Stuck;
    };
    updater::setExecutablePathForTesting(exe);
    updater::setPolledStateForTesting(true, info(digest));
    const auto finished = [] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (updater::updateState() == updater::UpdateInstalling && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return updater::updateState();
    };
    updater::installAsync();
    EXPECT_EQ(finished(), updater::UpdateFailed);
    EXPECT_EQ(updater::stuckBuildProcess(), 4242u);
    EXPECT_NE(updater::updateMessage().find("(id 4242)"), std::string::npos) << updater::updateMessage();
    updater::installFileOps().launch = [](const std::string&, const std::atomic<bool>*, unsigned long*) {
        return plat::SuccessorStart::Ended;
    };
    updater::installAsync();
    EXPECT_EQ(finished(), updater::UpdateFailed);
    EXPECT_EQ(updater::stuckBuildProcess(), 0u) << "a build the install ended is taken for the stuck one";
    updater::installFileOps() = saved;
    updater::setExecutablePathForTesting("");
    updater::setPolledStateForTesting();
}

// The program lets go of its profile before anything is swapped or started (the new build
// takes it as it starts); an exit while it is asked for changes nothing.
TEST_F(InstallFixture, TheProfileIsLetGoOfBeforeTheNewBuildStarts) {
    updater::handOverProfileOnInstall();
    struct Seen {
        bool asked = false, oldAtName = false, aside = false, started = false;
    } seen;
    std::thread mainLoop([&] {
        for (int i = 0; i < 1000 && !updater::profileWanted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen.asked = updater::profileWanted();
        seen.oldAtName = test_files::read(exe) == oldBuild;
        seen.aside = fs::exists(exe + ".old");
        seen.started = fs::exists(exe + ".ran");
        updater::profileLetGo();
    });
    EXPECT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    mainLoop.join();
    EXPECT_TRUE(seen.asked);
    EXPECT_TRUE(seen.oldAtName);
    EXPECT_FALSE(seen.aside);
    EXPECT_FALSE(seen.started);
    EXPECT_FALSE(updater::profileWanted());
    EXPECT_EQ(markOf(exe), "ran as successor\ntook the name\n");

    // Never let go of: the exit stops the install there.
    fs::remove(exe);
    test_files::write(exe, oldBuild);
    fs::remove(exe + ".old");
    updater::ExitControl control;
    updater::InstallOutcome out;
    std::thread install([&] { out = updater::installUpdate(info(digest), exe, &control); });
    for (int i = 0; i < 1000 && !updater::profileWanted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(updater::profileWanted());
    updater::stopForExit(control, 2000);
    install.join();
    updater::handOverProfileOnInstall(false);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, "The update was stopped.");
    expectUnchanged();
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_FALSE(updater::profileWanted());
}

// A build whose loader gives up: the stand-in linked against a library of its own, which
// runs while the library is beside it and not once it is gone.
TEST_F(InstallFixture, ABuildWhoseLibraryIsMissingIsSwappedBackOut) {
    std::string build = test_files::read(UPDATER_DUMMY_NEEDS_LIBRARY);
    ASSERT_FALSE(build.empty());
    build = test_files::paddedTo(build, 600000);
    server.serve("needs-library", build);
    dir.write("needs-library", build);
    const updater::UpdateInfo offer = info(plat::sha256File(dir.file("needs-library")), "/needs-library");
    const fs::path library = dir.at(fs::path(UPDATER_DUMMY_LIBRARY).filename());
    fs::copy_file(UPDATER_DUMMY_LIBRARY, library);
    EXPECT_EQ(updater::installUpdate(offer, exe).state, updater::UpdateInstalled) << "the build itself runs";
    EXPECT_TRUE(test_files::waitForFile(exe + ".ran"));

    // The build may still run: its file is removed, not written over.
    fs::remove(exe);
    test_files::write(exe, oldBuild);
    fs::remove(exe + ".old");
    fs::remove(exe + ".ran");
    fs::remove(library);
    const std::vector<std::string> before = entriesOf(dir.dir());
    const updater::InstallOutcome out = updater::installUpdate(offer, exe);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the current version is not back";
    EXPECT_EQ(entriesOf(dir.dir()), before);
}

// The install's last steps, each with a kill just before it (and one once the new build has
// said that it is up): wherever the installing copy is killed, a whole program stands at the
// name, the current one or, once it has taken the name itself, the new one.
struct KillingSteps {
    static inline int step = 0;
    static inline int killAt = 0;
    static void maybeDie() {
        if (++step == killAt) forked_test::killSelf();
    }
    static bool flush(const std::string& path) {
        maybeDie();
        return plat::syncFile(path);
    }
    static plat::SuccessorStart launch(const std::string& path, const std::atomic<bool>* stop, unsigned long* stuck) {
        maybeDie();
        const plat::SuccessorStart start = plat::launchSuccessor(path, updater::kSuccessorStartWaitMs, stop, stuck);
        maybeDie();
        return start;
    }
};

TEST_F(InstallFixture, AKillAtAnyStepLeavesAWholeProgramAtItsName) {
    for (int killAt = 1; killAt <= 3; ++killAt) {
        SCOPED_TRACE(testing::Message() << "killed at step " << killAt);
        fs::remove(exe);
        test_files::write(exe, oldBuild);
        fs::remove(exe + ".ran");
        fs::remove(exe + ".new");
        forked_test::Child install([&](forked_test::Child&) {
            updater::installFileOps().flush = &KillingSteps::flush;
            updater::installFileOps().launch = &KillingSteps::launch;
            KillingSteps::killAt = killAt;
            updater::installUpdate(info(digest), exe);
            return 0;
        });
        ASSERT_TRUE(install.started());
        ASSERT_EQ(install.wait(), 128 + 9) << "the install was not killed";
        if (killAt == 3) {
            EXPECT_EQ(markOf(exe), kTookTheName);
        }
        const std::string atName = test_files::read(exe);
        EXPECT_TRUE(atName == oldBuild || atName == payload) << "no whole program at the name";
        EXPECT_EQ(atName == payload, killAt == 3);
    }
}

TEST_F(InstallFixture, TheDownloadIsOnTheDiskBeforeItStarts) {
    static std::vector<std::string> steps;
    steps.clear();
    const updater::InstallFileOps saved = updater::installFileOps();
    updater::installFileOps().flush = [](const std::string& path) {
        steps.push_back("flush " + path);
        return plat::syncFile(path);
    };
    updater::installFileOps().launch = [](const std::string& path, const std::atomic<bool>* stop,
                                          unsigned long* stuck) {
        steps.push_back("start " + path);
        return plat::launchSuccessor(path, updater::kSuccessorStartWaitMs, stop, stuck);
    };
    EXPECT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    updater::installFileOps() = saved;
    EXPECT_EQ(steps, (std::vector<std::string>{"flush " + exe + ".new", "start " + exe + ".new"}));
    EXPECT_EQ(markOf(exe), kTookTheName);
}

// Moves that fail from a given call on (counted from 1), the others done for real.
struct FailingMoves {
    static inline int call = 0;
    static inline int failFrom = 0;
    static inline int failTo = 0;
    static bool replace(const std::string& from, const std::string& to) {
        ++call;
        return !(call >= failFrom && call <= failTo) && plat::replaceFile(from, to);
    }
};

class InstallMoves : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        saved = updater::installFileOps();
        updater::installFileOps().replaceFile = &FailingMoves::replace;
        FailingMoves::call = 0;
    }
    void TearDown() override { updater::installFileOps() = saved; }
    updater::InstallFileOps saved{};
};

// A build that will not start never had the program's name, so its way back moves nothing:
// it holds even where no file can be moved any more (a crash dialog that keeps the failed
// build's image, a folder that has turned read-only).
TEST_F(InstallMoves, ABuildThatWillNotStartNeedsNoMoveToGoBack) {
    updater::installFileOps().launch = [](const std::string&, const std::atomic<bool>*, unsigned long*) {
        return plat::SuccessorStart::Ended;
    };
    FailingMoves::failFrom = 1;
    FailingMoves::failTo = 1000;
    const updater::InstallOutcome out = updater::installUpdate(info(digest), exe);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, "Tarvion 2.2.0 would not start, so your current version was put back.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    EXPECT_EQ(FailingMoves::call, 0) << "a file was moved for a build that never came up";
    EXPECT_FALSE(fs::exists(exe + ".old"));
}

// A copy whose current version an earlier install could not put back runs from the old file,
// and the program's name is empty: another install puts it back first, and where that still
// fails it says so again rather than blaming the folder after a download.
TEST_F(InstallMoves, AnInstallAfterAFailedWayBackPutsTheCurrentVersionBackFirst) {
    fs::rename(exe, exe + ".old");
    FailingMoves::failFrom = 1;
    FailingMoves::failTo = 1;
    const updater::InstallOutcome stranded = updater::installUpdate(info(digest), exe);
    EXPECT_EQ(stranded.state, updater::UpdateFailed);
    EXPECT_EQ(stranded.message, "Couldn't install the update, and putting the current version back failed too: it "
                                "is now \"" + exe + ".old\". Rename it back to \"" + exe + "\" to start Tarvion again.");
    EXPECT_TRUE(server.requests().empty()) << "downloaded while the program's name was empty";
    EXPECT_FALSE(fs::exists(exe));

    FailingMoves::call = 0;
    FailingMoves::failFrom = 0;
    FailingMoves::failTo = 0;
    EXPECT_EQ(updater::installUpdate(info(digest), exe).state, updater::UpdateInstalled);
    EXPECT_EQ(markOf(exe), kTookTheName);
    EXPECT_TRUE(test_files::read(exe) == payload);
    EXPECT_FALSE(fs::exists(exe + ".old"));
}

// The exit waits for the install's outcome, not only for the new build's start: once it goes
// on, what the main thread reads is the outcome (here held back between the start's end and
// its storing).
TEST_F(InstallFixture, TheExitGoesOnOnlyOnceTheOutcomeIsStored) {
    static std::atomic<int> published{-1};
    published.store(-1);
    const auto slowPublish = [](const updater::InstallOutcome& out) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        published.store(out.state);
    };
    static std::atomic<bool> started{false};
    started.store(false);
    const updater::InstallFileOps saved = updater::installFileOps();
    updater::installFileOps().launch = [](const std::string& path, const std::atomic<bool>* stop,
                                          unsigned long* stuck) {
        const plat::SuccessorStart start = plat::launchSuccessor(path, updater::kSuccessorStartWaitMs, stop, stuck);
        started.store(true);
        return start;
    };
    updater::ExitControl control;
    std::thread install([&] { updater::installUpdate(info(digest), exe, &control, slowPublish); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!started.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    updater::stopForExit(control, 2000);
    EXPECT_EQ(published.load(), updater::UpdateInstalled);
    install.join();
    updater::installFileOps() = saved;
    EXPECT_EQ(markOf(exe), kTookTheName);
}

// The updater's downloads under a short progress rule: 1 KiB every 2 s.
class InstallDeadline : public InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        saved = updater::downloadProgressRule();
        updater::downloadProgressRule() = plat::DownloadProgressRule{1024, 2};
    }
    void TearDown() override { updater::downloadProgressRule() = saved; }
    plat::DownloadProgressRule saved{};
};

TEST_F(InstallDeadline, ADownloadThatKeepsNoPaceEndsInTheFailureCard) {
    updater::InstallOutcome out;
    EXPECT_TRUE(endsWithin(std::chrono::seconds(20), server,
                           [&] { out = updater::installUpdate(info(digest, "/trickle/600000"), exe); }))
        << "the download was never given up";
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, kDownloadFailed);
    expectUnchanged();
}

TEST_F(InstallFixture, TheExitStopsADownloadAndDeletesWhatItWrote) {
    updater::ExitControl control;
    updater::InstallOutcome out;
    const fs::path partial = exe + ".new";
    EXPECT_TRUE(endsWithin(std::chrono::seconds(20), server, [&] {
        std::thread install([&] { out = updater::installUpdate(info(digest, "/trickle/600000"), exe, &control); });
        server.waitForRequest();
        EXPECT_TRUE(test_files::waitForFile(partial, std::chrono::seconds(30)));
        updater::stopForExit(control, 2000);
        // Gone when the exit goes on, whether or not the download has noticed yet.
        EXPECT_FALSE(fs::exists(partial));
        install.join();
    })) << "the download went on after the exit";
    EXPECT_EQ(out.state, updater::UpdateFailed);
    expectUnchanged();
    EXPECT_FALSE(fs::exists(exe + ".old"));
    // Nothing starts once the exit has begun.
    EXPECT_EQ(updater::installUpdate(info(digest), exe, &control).state, updater::UpdateFailed);
    expectUnchanged();
}

// A start that takes its time to begin: the exit waits for it rather than cutting it off
// half-way, and it ends the new build it starts, so nothing of it runs or is left once the
// exit goes on.
struct SlowStart {
    static inline std::atomic<bool> begun{false};
    static plat::SuccessorStart launch(const std::string& path, const std::atomic<bool>* stop, unsigned long* stuck) {
        begun.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return plat::launchSuccessor(path, updater::kSuccessorStartWaitMs, stop, stuck);
    }
};

TEST_F(InstallFixture, TheExitLetsAStartUnderWayFinish) {
    const updater::InstallFileOps saved = updater::installFileOps();
    updater::installFileOps().launch = &SlowStart::launch;
    updater::ExitControl control;
    std::thread install([&] { updater::installUpdate(info(digest), exe, &control); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!SlowStart::begun.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(SlowStart::begun.load());
    updater::stopForExit(control, 5000);
    EXPECT_FALSE(runsFrom(exe + ".new"));
    EXPECT_FALSE(fs::exists(exe + ".new"));
    EXPECT_TRUE(test_files::read(exe) == oldBuild);
    install.join();
    updater::installFileOps() = saved;
}

TEST(DeleteOldExe, WorksOnTheNameTheProgramStartedUnder) {
    // The probe moves its own file to "Tarvion.moved", as an install moves it to ".old",
    // and then clears the old companion: that of "Tarvion", never that of the moved file.
    TempFolder dir;
    const fs::path exe = dir.at("Tarvion");
    fs::copy_file(UPDATER_PATH_PROBE, exe);
    dir.write("Tarvion.old", "from the update before");
    dir.write("Tarvion.moved.old", "not ours to delete");
    FILE* out = popen(("\"" + exe.string() + "\"").c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    EXPECT_EQ(pclose(out), 0);
    ASSERT_TRUE(read);
    // What the system reports by then: the moved file.
    EXPECT_EQ(std::string(line), exe.string() + ".moved\n");
    EXPECT_FALSE(fs::exists(dir.at("Tarvion.old")));
    EXPECT_TRUE(fs::exists(dir.at("Tarvion.moved.old")));
}

// The old companion goes, and so does a new build's file that nothing runs from (a failed
// build that something held when its install tried to delete it); one a program runs from
// stays.
TEST(DeleteOldExe, RemovesTheCompanionsNothingRunsFrom) {
    TempFolder dir;
    const std::string exe = dir.file("Tarvion");
    test_files::write(exe, "exe");
    fs::copy_file(UPDATER_DUMMY_EXE, exe + ".new");
    test_files::write(exe + ".old", "old");
    {
        ScopedEnv silent("TARVION_DUMMY_SILENT", "1");
        ASSERT_TRUE(plat::launchExecutable(exe + ".new"));
    }
    ASSERT_TRUE(waitUntilRunningFrom(exe + ".new"));
    updater::deleteOldExeAt(exe);
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_TRUE(fs::exists(exe));
    EXPECT_TRUE(fs::exists(exe + ".new")) << "the file a program runs from was deleted";
    for (pid_t left : runningFrom(exe + ".new")) {
        kill(left, SIGKILL);
        while (runsFrom(exe + ".new")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    updater::deleteOldExeAt(exe);
    EXPECT_FALSE(fs::exists(exe + ".new"));
    EXPECT_TRUE(fs::exists(exe));
    updater::deleteOldExeAt(exe);  // nothing left to delete: no harm
    updater::deleteOldExeAt("");
    EXPECT_TRUE(fs::exists(exe));

    // The public call works on the executable it is pointed at.
    test_files::write(exe + ".old", "old");
    updater::setExecutablePathForTesting(exe);
    updater::deleteOldExe();
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_TRUE(fs::exists(exe));
}

// Every start clears "<exe>.old"; a "Tarvion.OLD" beside the program is another file on Linux
// (the player's own copy of an older build) and stays, with or without the real companion.
TEST(DeleteOldExe, AFileWhoseNameDiffersInCaseSurvives) {
    TempFolder dir;
    const std::string exe = dir.file("Tarvion");
    test_files::write(exe, "exe");
    test_files::write(dir.file("Tarvion.OLD"), "the player's older build");
    updater::deleteOldExeAt(exe);
    EXPECT_EQ(test_files::read(dir.file("Tarvion.OLD")), "the player's older build");
    test_files::write(exe + ".old", "old");
    updater::deleteOldExeAt(exe);
    EXPECT_FALSE(fs::exists(exe + ".old"));
    EXPECT_EQ(test_files::read(dir.file("Tarvion.OLD")), "the player's older build");
}

}  // namespace
