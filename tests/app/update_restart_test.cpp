// The update's restart with the program on both sides. The program itself as the new build
// counts as installed only once it is up: where it cannot open a window it is swapped back
// out, and where it can it is left running and clears the previous version. The running
// copy lends its profile to the new build while it starts, takes no changes meanwhile (its
// update card covers the screens), and takes the profile back when the new build did not
// come up, giving way only to another copy that answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/input.h"
#include "app/profile_handover.h"
#include "core/profile/app.h"
#include "engine/flow/starters.h"
#include "platform/base/clock.h"
#include "platform/system/exe.h"
#include "platform/system/hash.h"
#include "platform/system/input.h"
#include "platform/system/instance.h"
#include "tests/platform/system/child_process.h"
#include "tests/platform/system/private_x.h"
#include "tests/platform/system/x_probe.h"
#include "tests/support/files.h"
#include "tests/support/forked_child.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_harness.h"
#include "ui/probe.h"
#include "updater/steps.h"
#include "updater/updater.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBinary = fs::path(TARVION_BINARY_DIR) / "tarvion";

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The processes that run from this file.
std::vector<int> runningFrom(const fs::path& file) {
    std::vector<int> pids;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(e.path() / "exe", error) == file) pids.push_back(std::atoi(e.path().filename().c_str()));
    }
    return pids;
}

// The program's profile folder for a test of its own (APPDATA names its parent), set up for a
// quiet windowed start, and no sound device.
struct ProgramHome {
    ProgramHome() { folder.write("Tarvion/settings.ini", "fullscreen=0\ntutorialDone=1\ncheckUpdates=0\nvolume=0\n"); }
    std::string profile() const { return folder.file("Tarvion"); }
    TempFolder folder;
    ScopedEnv appdata{"APPDATA", folder.path()};
    ScopedEnv sound{"SDL_AUDIODRIVER", "dummy"};
};

// A folder with the "running" program (a stand-in file) and a new build offered as 9.0.0.
class UpdateRestart : public ::testing::Test {
protected:
    void offer(const std::string& build) {
        test_files::write(exe_, oldBuild_);
        dir_.write("build-9", build);
        info_.available = true;
        info_.version = "9.0.0";
        info_.url = "file://" + dir_.file("build-9");
        info_.sha256 = plat::sha256File(dir_.file("build-9"));
        ASSERT_EQ(info_.sha256.size(), 64u);
    }
    TempFolder dir_;
    const fs::path exe_ = dir_.at("tarvion");
    const std::string oldBuild_ = plat::executableMagic() + "the build that runs now";
    updater::UpdateInfo info_;
};

TEST_F(UpdateRestart, TheProgramItselfCountsAsInstalledOnlyOnceItIsUp) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    offer(test_files::read(kBinary));
    const ProgramHome home;
    {
        // Nowhere to open a window: "Could not create the window." after it has started.
        ScopedEnv noX("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr), noDriver("SDL_VIDEODRIVER", nullptr);
        const std::vector<std::string> before = entriesOf(dir_.dir());
        const updater::InstallOutcome out = updater::installUpdate(info_, exe_.string());
        EXPECT_EQ(out.state, updater::UpdateFailed) << "Installed would leave a build that cannot start";
        EXPECT_EQ(out.message, "Tarvion 9.0.0 would not start, so your current version was put back.");
        EXPECT_TRUE(test_files::read(exe_) == oldBuild_) << "the current version is not back";
        EXPECT_EQ(entriesOf(dir_.dir()), before);
    }
    // On the X server: it comes up from its download's name, and only then takes the
    // program's name itself; the previous version goes.
    const updater::InstallOutcome out = updater::installUpdate(info_, exe_.string());
    EXPECT_EQ(out.state, updater::UpdateInstalled) << out.message;
    std::vector<int> running;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((running = runningFrom(exe_)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(running.size(), 1u) << "the new build does not run under the program's name";
    EXPECT_FALSE(fs::exists(exe_.string() + ".old"));
    EXPECT_FALSE(fs::exists(exe_.string() + ".new"));
    for (int pid : running) EXPECT_EQ(child::terminate(pid, std::chrono::seconds(30)), 0);
    for (int pid : runningFrom(exe_.string() + ".new")) EXPECT_EQ(child::terminate(pid, std::chrono::seconds(30)), 0);
}

// A second copy the player started while the profile was lent holds it when the new build
// comes to claim it: the new build ends at once and tells its starter why, and the card says
// that rather than that the new version would not start.
TEST_F(UpdateRestart, ANewBuildThatFindsTheProfileTakenSaysSo) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    offer(test_files::read(kBinary));
    const ProgramHome home;
    forked_test::Child second([&](forked_test::Child& self) {
        if (plat::claimProfileFolder(home.profile()) != plat::FolderClaim::Claimed) return 1;
        self.tell();
        self.hear();
        return 0;
    });
    ASSERT_TRUE(second.hear()) << "the second copy did not take the profile";
    const std::vector<std::string> before = entriesOf(dir_.dir());
    const updater::InstallOutcome out = updater::installUpdate(info_, exe_.string());
    second.tell();
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(out.state, updater::UpdateFailed);
    EXPECT_EQ(out.message, "Tarvion 9.0.0 was not started: another copy of Tarvion opened your profile meanwhile. "
                           "Your current version stays.");
    EXPECT_TRUE(test_files::read(exe_) == oldBuild_);
    EXPECT_EQ(entriesOf(dir_.dir()), before);
}

// Whether another process could take the folder's lock now (flock(1) of util-linux).
bool lockIsFree(const std::string& folder) {
    return std::system(("flock -n -E 7 '" + folder + "/tarvion.lock' true").c_str()) == 0;
}

// The main loop's part, frame by frame, until the install has ended or `limit` is over;
// `whileLent` runs once in the first frame that finds the profile lent. Whether it ended.
bool framesUntilTheInstallEnds(App& app, const std::function<void()>& whileLent,
                               std::chrono::seconds limit = std::chrono::seconds(120)) {
    bool seenLent = false;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        settleProfileHandOver(app);
        if (app.profileLent && !seenLent) {
            seenLent = true;
            whileLent();
        }
        const int state = updater::updateState();
        ended = state == updater::UpdateInstalled || (state == updater::UpdateFailed && !app.profileLent);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seenLent) << "the profile was never lent";
    return ended;
}

// The install's wait for the new build's word, set for one test.
class StartWait {
public:
    explicit StartWait(int ms) : old_(updater::successorStartWaitMs()) { updater::successorStartWaitMs() = ms; }
    ~StartWait() { updater::successorStartWaitMs() = old_; }
    StartWait(const StartWait&) = delete;
    StartWait& operator=(const StartWait&) = delete;

private:
    int old_;
};
// Far longer than any start takes, so that an install that waits it out is told from one that
// ended because the new build had: those are waited for up to a fifth of it.
constexpr int kLongStartWaitMs = 600000;
constexpr std::chrono::seconds kWellInsideTheStartWait(120);

// Kills the new build still running from `file` (not reaped: the install's own wait does
// that), so that an install held up by it ends and the test can go on.
void endBuildRunningFrom(const fs::path& file) {
    for (int pid : runningFrom(file)) std::system(("kill -KILL " + std::to_string(pid)).c_str());
}

const char* const kShowFps = "Show FPS in game";

// What a player does to change a setting, through the screens as drawn (on a window tall
// enough for the settings screen's box): Settings on the home screen, the Show FPS box, Back
// (which saves). False when a step finds nothing to press.
bool playerTurnsOnShowFps(UiHarness& ui) {
    ui.frame();
    ui.frame();
    if (!ui.click("Settings")) return false;
    // The screen changes after the frame of the click: the next frames draw it.
    ui.frame();
    ui.frame();
    return ui.click(kShowFps) && ui.click("Back");
}

// Keys and the mouse the way the window delivers them: Escape, and a turn with a click.
void playerPressesKeysAndMoves(App& app) {
    plat::Event key;
    key.kind = plat::EventKind::Key;
    key.key = plat::KeyEscape;
    handleEvent(app, key);
    plat::Event mouse;
    mouse.kind = plat::EventKind::RawMouse;
    mouse.dx = 500;
    mouse.buttons = plat::MouseLeftDown;
    handleEvent(app, mouse);
}

// While the profile is lent, the update card alone is drawn, with its Quit; nothing the
// player does is taken: the setting stays, the screen and the round stay where they were.
void expectNothingTaken(App& app, const std::string& settingsFile) {
    const std::string saved = test_files::readText(settingsFile);
    const int32_t screen = app.screen;
    UiHarness ui(app, 1600, 1200);
    EXPECT_FALSE(playerTurnsOnShowFps(ui)) << "the screens took the player's clicks while the profile was lent";
    EXPECT_TRUE(ui.hasText("Updating to Tarvion 9.0.0"));
    EXPECT_NE(probeFindItem("Quit"), nullptr) << "the update card offers no Quit";
    playerPressesKeysAndMoves(app);
    EXPECT_FALSE(app.showFps);
    EXPECT_EQ(app.screen, screen);
    EXPECT_EQ(test_files::readText(settingsFile), saved);
}

// A copy that holds its profile and is offered the stand-in build, whose start the
// environment steers.
class LendingCopy : public UpdateRestart {
protected:
    void SetUp() override {
        offer(test_files::paddedTo(test_files::read(UPDATER_DUMMY_EXE), 600000));
        app.dataDir = dir_.file("profile");
        fs::create_directories(app.dataDir);
        ASSERT_EQ(plat::claimProfileFolder(app.dataDir), plat::FolderClaim::Claimed);
        updater::handOverProfileOnInstall();
        updater::setExecutablePathForTesting(exe_.string());
        updater::setPolledStateForTesting(true, info_);
    }
    void TearDown() override {
        updater::handOverProfileOnInstall(false);
        updater::setExecutablePathForTesting("");
        updater::setPolledStateForTesting();
        plat::releaseProfileFolder();
    }
    App app;
    std::string settings = dir_.file("profile") + "/settings.ini";
};

TEST_F(LendingCopy, TheProfileIsLentWhileTheNewBuildStarts) {

    // A build that takes the hand-over and fails before it is up.
    {
        ScopedEnv failsBeforeUp("TARVION_DUMMY_FAIL_UP", "1");
        app.dpi = 1234;
        updater::installAsync();
        framesUntilTheInstallEnds(app, [&] {
            // Saved and let go of, and from then on nothing is taken.
            EXPECT_NE(test_files::readText(settings).find("dpi=1234\n"), std::string::npos);
            EXPECT_TRUE(lockIsFree(app.dataDir));
            expectNothingTaken(app, settings);
        });
    }
    EXPECT_EQ(updater::updateState(), updater::UpdateFailed);
    EXPECT_EQ(updater::updateMessage(), "Tarvion 9.0.0 would not start, so your current version was put back.");
    EXPECT_FALSE(app.profileLent);
    EXPECT_FALSE(lockIsFree(app.dataDir)) << "the profile was not taken back";
    {
        // Back, the program works as before.
        UiHarness ui(app, 1600, 1200);
        EXPECT_TRUE(playerTurnsOnShowFps(ui));
        EXPECT_TRUE(app.showFps);
        EXPECT_NE(test_files::readText(settings).find("showFps=1\n"), std::string::npos);
        app.showFps = false;
        app.saveSettings();
    }

    // A build that comes up has the profile: this copy quits without writing it.
    updater::installAsync();
    framesUntilTheInstallEnds(app, [] {});
    EXPECT_EQ(updater::updateState(), updater::UpdateInstalled);
    app.dpi = 2000;
    saveProfileAtExit(app);
    EXPECT_TRUE(app.profileLent);
    EXPECT_TRUE(lockIsFree(app.dataDir));
    EXPECT_NE(test_files::readText(settings).find("dpi=1234\n"), std::string::npos);
}

// A good new build that is slow to come up (a scan of a freshly downloaded program): while it
// starts, the player tries to change a setting in this copy. Nothing is taken, so nothing is
// lost when the new build, which read the profile as it started, takes over.
TEST_F(LendingCopy, ASlowGoodBuildFindsEverySettingThePlayerSaw) {
    ScopedEnv slow("TARVION_DUMMY_UP_AFTER_MS", "3000");
    updater::installAsync();
    framesUntilTheInstallEnds(app, [&] {
        EXPECT_EQ(updater::updateState(), updater::UpdateInstalling);
        expectNothingTaken(app, settings);
    });
    EXPECT_EQ(updater::updateState(), updater::UpdateInstalled);
    saveProfileAtExit(app);
    // What the new build read as it started is all there is: the setting was never taken.
    App next;
    next.dataDir = app.dataDir;
    next.loadSettings();
    EXPECT_FALSE(next.showFps);
    EXPECT_FALSE(app.showFps);
}

// A round under way when the profile is lent pauses: nothing of it is played, scored or
// written while the new build may have the profile.
TEST_F(LendingCopy, ARoundUnderWayPausesWhileTheProfileIsLent) {
    startPractice(app, 40.0, false);
    ASSERT_EQ(app.screen, ScreenRound);
    ScopedEnv failsBeforeUp("TARVION_DUMMY_FAIL_UP", "1");
    updater::installAsync();
    framesUntilTheInstallEnds(app, [&] {
        EXPECT_EQ(app.roundPhase, RoundPaused);
        playerPressesKeysAndMoves(app);
        EXPECT_EQ(app.roundPhase, RoundPaused) << "Escape resumed the round while the profile was lent";
    });
    EXPECT_FALSE(app.profileLent);
    EXPECT_EQ(app.roundPhase, RoundPaused);
    EXPECT_FALSE(fs::exists(app.dataDir + "/scores.csv"));
}

// The program itself as the new build, failing before it is up in the environment that
// `failing` sets up once the X server runs: it never had the program's name, it lets go of
// the profile before it reports that, with no message box (one would run in a forked child
// that keeps the profile's lock until somebody clicks it; this copy's card tells the player),
// and it is put back well inside the start wait. This copy takes the profile back as it was.
void expectPutBackWithTheProfile(const fs::path& exe, const std::string& oldBuild,
                                  const TempFolder& dir, const updater::UpdateInfo& info,
                                  const std::function<void()>& failing) {
    const ProgramHome home;
    App app;
    app.dataDir = home.profile();
    app.loadSettings();
    const std::string settings = app.dataDir + "/settings.ini";
    ASSERT_EQ(plat::claimProfileFolder(app.dataDir), plat::FolderClaim::Claimed);
    updater::handOverProfileOnInstall();
    updater::setExecutablePathForTesting(exe.string());
    updater::setPolledStateForTesting(true, info);
    const std::vector<std::string> before = entriesOf(dir.dir());

    bool ended = false;
    {
        // A build that kept the hand-over or the profile (as one showing a message box does)
        // would only be ended at the end of the wait.
        const StartWait longWait(kLongStartWaitMs);
        failing();
        updater::installAsync();
        ended = framesUntilTheInstallEnds(app, [&] { expectNothingTaken(app, settings); }, kWellInsideTheStartWait);
    }
    EXPECT_TRUE(ended) << "the install was not over well inside the start wait";
    if (!ended) {
        endBuildRunningFrom(exe.string() + ".new");
        framesUntilTheInstallEnds(app, [] {});
    }
    EXPECT_EQ(updater::updateState(), updater::UpdateFailed) << "a build that failed before it was up counts as up";
    EXPECT_EQ(updater::updateMessage(), "Tarvion 9.0.0 would not start, so your current version was put back.");
    EXPECT_TRUE(test_files::read(exe) == oldBuild) << "the current version is not at the program's name";
    EXPECT_EQ(entriesOf(dir.dir()), before);
    EXPECT_FALSE(app.profileLent);
    EXPECT_FALSE(lockIsFree(app.dataDir)) << "the profile was not taken back";

    updater::handOverProfileOnInstall(false);
    updater::setExecutablePathForTesting("");
    updater::setPolledStateForTesting();
    plat::releaseProfileFolder();
}

// On a driver without OpenGL 3.3.
TEST_F(UpdateRestart, TheProgramWithoutOpenGl33IsPutBackAndTheProfileComesBack) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    offer(test_files::read(kBinary));
    std::optional<ScopedEnv> oldGl;
    expectPutBackWithTheProfile(exe_, oldBuild_, dir_, info_, [&] { oldGl.emplace("MESA_GL_VERSION_OVERRIDE", "3.0"); });
}

// Crashing in its first frames (at its second buffer swap), after its window and renderer
// are up: it has not said that it is up yet, which it does only from its main loop.
TEST_F(UpdateRestart, TheProgramThatDiesInItsFirstFramesIsPutBackAndTheProfileComesBack) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    offer(test_files::read(kBinary));
    std::optional<ScopedEnv> diesEarly;
    expectPutBackWithTheProfile(exe_, oldBuild_, dir_, info_, [&] {
        // A library preloaded already (the sanitizer stage's) stays.
        const char* preloaded = std::getenv("LD_PRELOAD");
        diesEarly.emplace("LD_PRELOAD", (preloaded && *preloaded ? std::string(preloaded) + ":" : std::string()) +
                                            DIES_AT_A_SWAP_LIBRARY);
    });
}

// The program itself started on the profile `folder` (APPDATA names its parent), as a
// player's copy started while the profile was lent; its process id.
int startCopyOn(const std::string& folder, const std::string& log) {
    return child::start(kBinary.string(), {},
                        {{"APPDATA", fs::path(folder).parent_path().string()},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"TARVION_PROFILE_HANDOVER", ""}},
                        log);
}

// The X window the holder of `folder` has named in its lock file; 0 when it has named none.
unsigned long publishedWindow(const std::string& folder, int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        unsigned long id = 0;
        if (std::sscanf(test_files::readTextIfThere(folder + "/tarvion.lock").c_str(), "window %lu", &id) == 1 &&
            id != 0)
            return id;
        if (!child::running(pid)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

// The update card's text as the player reads it (the card alone is drawn while lent).
bool cardSays(App& app, const std::string& text) {
    UiHarness ui(app, 1600, 1200);
    ui.frame();
    ui.frame();
    return ui.hasText(text);
}

// A copy whose install failed, with its profile lent.
class AfterAFailedInstall : public UpdateRestart {
protected:
    void SetUp() override {
        app_.dataDir = home_.file("Tarvion");
        home_.write("Tarvion/settings.ini", "fullscreen=0\ntutorialDone=1\ncheckUpdates=0\nvolume=0\n");
        app_.loadSettings();
        app_.qpcFrequency = plat::counterFrequency();
        app_.qpcStart = plat::counterNow();
        ASSERT_EQ(plat::claimProfileFolder(app_.dataDir), plat::FolderClaim::Claimed);
        // Lent as the install asks for it.
        updater::handOverProfileOnInstall();
        std::thread install([] { updater::waitForProfileHandOver(nullptr); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!app_.profileLent && std::chrono::steady_clock::now() < deadline) settleProfileHandOver(app_);
        install.join();
        updater::handOverProfileOnInstall(false);
        ASSERT_TRUE(app_.profileLent);
        info_.available = true;
        info_.version = "9.0.0";
        updater::setPolledStateForTesting(true, info_, updater::UpdateFailed, "Tarvion 9.0.0 would not start.");
    }
    void TearDown() override {
        updater::setPolledStateForTesting();
        plat::releaseProfileFolder();
    }
    // Frames, a hundredth of a second apart on the program's clock plus `skip` seconds at each,
    // until `done` or a minute is over.
    bool framesUntil(const std::function<bool()>& done, double skip = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            settleProfileHandOver(app_);
            app_.qpcStart -= static_cast<int64_t>(skip * static_cast<double>(app_.qpcFrequency));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Another program (without a window) takes the profile, says so, and lets go of it once
    // it hears from the test.
    std::unique_ptr<forked_test::Child> anotherProgramTakesTheProfile() {
        const std::string folder = app_.dataDir;
        return std::make_unique<forked_test::Child>([folder](forked_test::Child& self) {
            if (plat::claimProfileFolder(folder) != plat::FolderClaim::Claimed) return 1;
            self.tell();
            self.hear();
            return 0;
        });
    }
    // The frames of `seconds` on the program's clock (a look at the holder takes up to the
    // time its window is given to answer).
    void frameFor(double seconds) {
        const double until = app_.secondsSinceStart() + seconds;
        framesUntil([&] { return app_.secondsSinceStart() >= until; });
    }
    const TempFolder home_;
    App app_;
};

// Another copy took the profile and shows its window, which answers: this copy says that it
// closes, then brings that copy to the front and gives way; its exit neither waits for the
// profile nor takes it, even once it is free again.
TEST_F(AfterAFailedInstall, ACopyGivesWayToAHolderItBringsToTheFront) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    const std::string log = home_.file("holder.log");
    const int holder = startCopyOn(app_.dataDir, log);
    const unsigned long window = publishedWindow(app_.dataDir, holder);
    ASSERT_NE(window, 0u) << test_files::readText(log);
    const unsigned long decoy = xprobe::openFocusedDecoy();
    ASSERT_NE(decoy, 0u);

    const std::string closes = "Another copy of Tarvion (process " + std::to_string(holder) +
                               ") has your profile: this window closes and brings it to the front.";
    EXPECT_TRUE(framesUntil([&] { return app_.profileHeldNote == closes; })) << app_.profileHeldNote;
    EXPECT_TRUE(cardSays(app_, closes));
    EXPECT_FALSE(app_.quitRequested) << "the window closed before the card said so";
    EXPECT_TRUE(framesUntil([&] { return app_.quitRequested; }, 0.1)) << "this copy did not give way";
    EXPECT_EQ(xprobe::focusedWindow(), window) << "the holder was not brought to the front";
    xprobe::closeDecoy();

    EXPECT_EQ(child::terminate(holder, std::chrono::seconds(30)), 0) << test_files::readText(log);
    EXPECT_TRUE(lockIsFree(app_.dataDir));
    saveProfileAtExit(app_);
    EXPECT_TRUE(app_.profileLent) << "the exit took back the profile this copy gave way on";
    EXPECT_TRUE(lockIsFree(app_.dataDir));
}

// What holds the profile shows no window (another program, a copy that hangs): this copy
// stays, names the process on the update card and says that nothing can be saved. The player
// tries to change a setting (nothing is taken) and quits at once; once the holder lets go, the
// next start finds the profile as the player last saw it saved.
TEST_F(AfterAFailedInstall, ACopyStaysWhileAHolderWithoutAWindowKeepsTheProfile) {
    const std::string settings = app_.dataDir + "/settings.ini";
    const std::string before = test_files::readText(settings);
    const std::unique_ptr<forked_test::Child> other = anotherProgramTakesTheProfile();
    ASSERT_TRUE(other->hear()) << "the other program did not take the profile";
    const std::string held = "Tarvion 9.0.0 would not start. Process " + std::to_string(other->pid()) +
                             " holds your profile folder, so nothing can be changed or saved here until it lets go.";
    EXPECT_TRUE(framesUntil([&] { return !app_.profileHeldNote.empty(); })) << "the card never named the holder";
    frameFor(5);
    EXPECT_FALSE(app_.quitRequested) << "this copy gave way to a holder it could not show";
    EXPECT_TRUE(app_.profileLent);
    EXPECT_TRUE(cardSays(app_, held)) << app_.profileHeldNote;
    expectNothingTaken(app_, settings);
    {
        UiHarness ui(app_, 1600, 1200);
        ui.frame();
        ui.frame();
        ASSERT_TRUE(ui.click("Quit"));
    }
    EXPECT_TRUE(app_.quitRequested);
    const auto quitAt = std::chrono::steady_clock::now();
    saveProfileAtExit(app_);
    EXPECT_LT(std::chrono::steady_clock::now() - quitAt, std::chrono::seconds(2)) << "the exit waited for the holder";

    other->tell();
    EXPECT_EQ(other->wait(), 0);
    App next;
    next.dataDir = app_.dataDir;
    ASSERT_EQ(plat::claimProfileFolder(next.dataDir), plat::FolderClaim::Claimed);
    next.loadSettings();
    EXPECT_FALSE(next.showFps);
    EXPECT_EQ(test_files::readText(settings), before);
}

// Once the holder lets go, the profile comes back and the program works as before.
TEST_F(AfterAFailedInstall, TheProfileComesBackOnceTheHolderLetsGo) {
    const std::unique_ptr<forked_test::Child> other = anotherProgramTakesTheProfile();
    ASSERT_TRUE(other->hear()) << "the other program did not take the profile";
    EXPECT_TRUE(framesUntil([&] { return !app_.profileHeldNote.empty(); }));
    other->tell();
    EXPECT_EQ(other->wait(), 0);
    EXPECT_TRUE(framesUntil([&] { return !app_.profileLent; })) << "the profile was not taken back once it was free";
    EXPECT_FALSE(app_.quitRequested);
    EXPECT_TRUE(app_.profileHeldNote.empty());
    EXPECT_FALSE(lockIsFree(app_.dataDir));
    UiHarness ui(app_, 1600, 1200);
    EXPECT_TRUE(playerTurnsOnShowFps(ui));
    EXPECT_TRUE(app_.showFps);
    EXPECT_NE(test_files::readText(app_.dataDir + "/settings.ini").find("showFps=1\n"), std::string::npos);
    ui.frame();
    ui.frame();
    EXPECT_TRUE(ui.hasText("Tarvion 9.0.0 would not start."));
}

// The new build the install could not end (stuck in the kernel), or any holder whose window
// does not answer, is never given way to: the player would be left with a frozen window. Here
// a copy of the program itself holds the profile with its window: stopped, so that it answers
// nothing; or answering, but the very process the install reported as stuck. This copy stays,
// says which process does not respond, and takes nothing.
TEST_F(AfterAFailedInstall, ACopyNeverGivesWayToAStuckBuildOrAWindowThatDoesNotAnswer) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    const std::string settings = app_.dataDir + "/settings.ini";
    const struct {
        const char* name;
        bool stopped;   // its window answers nothing
        bool reported;  // the install reported it as the build that did not end
    } cases[] = {
        {"a window that does not answer", true, false},
        {"the build the install could not end", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app_.quitRequested = false;
        const std::string log = home_.file(std::string("holder-") + (c.stopped ? "stopped" : "stuck") + ".log");
        const int holder = startCopyOn(app_.dataDir, log);
        ASSERT_NE(publishedWindow(app_.dataDir, holder), 0u) << test_files::readText(log);
        if (c.stopped) child::pause(holder);
        // What the install tells of a build it could not end, as it publishes its outcome.
        updater::setPolledStateForTesting(true, info_, updater::UpdateFailed, "Tarvion 9.0.0 would not start.",
                                          c.reported ? static_cast<unsigned long>(holder) : 0);
        const std::string held = "Process " + std::to_string(holder) +
                                 " holds your profile folder and does not respond, so nothing can be changed or "
                                 "saved here until it lets go.";
        EXPECT_TRUE(framesUntil([&] { return app_.profileHeldNote == held; })) << app_.profileHeldNote;
        frameFor(6);
        EXPECT_FALSE(app_.quitRequested) << "this copy gave way to a holder the player cannot use";
        EXPECT_EQ(app_.profileHeldNote, held);
        EXPECT_TRUE(app_.profileLent);
        expectNothingTaken(app_, settings);
        if (c.stopped) child::resume(holder);
        EXPECT_EQ(child::terminate(holder, std::chrono::seconds(30)), 0) << test_files::readText(log);
        EXPECT_TRUE(framesUntil([&] { return !app_.profileLent; })) << "the profile did not come back";
        // Lent again for the next case, as the install asks for it.
        updater::handOverProfileOnInstall();
        std::thread install([] { updater::waitForProfileHandOver(nullptr); });
        while (!app_.profileLent) settleProfileHandOver(app_);
        install.join();
        updater::handOverProfileOnInstall(false);
        updater::setPolledStateForTesting(true, info_, updater::UpdateFailed, "Tarvion 9.0.0 would not start.");
    }
}

}  // namespace
