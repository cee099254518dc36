// The self-test script: its pass rules (pending captures, deferred actions, waits), its
// reports, a whole headless run over the real sessions, and the built program playing it
// end to end under its own X server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/input.h"
#include "app/selftest.h"
#include "app/shell.h"
#include "core/profile/app.h"
#include "engine/flow/mouse_capture.h"
#include "engine/flow/session_flow.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The 33 captures in the order the script requests them (six rows of five, then three). The same
// list is held against the script's own step table, against what a headless run records and
// against the .bmp files a built program leaves behind, so a renamed or reordered capture must
// change here too.
const std::vector<std::string> kCaptures = {
    "01_home",          "01b_tutorial",       "01c_tutorial_end",   "01d_tutorial_round", "01e_tutorial_done",
    "02_setup_game",    "03_setup_mouse",     "04_setup_style",     "05_setup_ready",     "06_dpi_tool",
    "07_converter",     "08_settings",        "08b_calibrate",      "08c_armory_guns",    "08d_armory_skins",
    "08e_armory_maps",  "09_countdown",       "10_flick",           "11_track",           "12_summary",
    "13_results",       "14_results_lower",   "14a_check_track",    "14b_check_results",  "14c_scope_round",
    "14d_scope_result", "15_history",         "15b_tools",          "15c_levelup",        "16_practice",
    "16b_practice_scoped", "16c_practice_pistol", "17_paused",
};

using test_files::readText;

// The index of the step that requests this capture.
int32_t stepOf(const std::string& capture) {
    // Steps that request no capture give null from selfTestCaptureOf, hence the null check before
    // comparing. The first matching step wins, and -1 comes back when no step names the capture,
    // so a misspelt name makes the tests below start the script at -1.
    for (int32_t i = 0; i < selfTestStepCount(); ++i)
        if (const char* c = selfTestCaptureOf(i); c && capture == c) return i;
    return -1;
}

// Runs the script against an App alone, with no window and no main loop: the test itself calls
// selfTestStep once per pass and stands in for the loop's capture writing through writeCapture.
class SelfTestScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Automation is switched on before applyAutomationReset is called; the tests expect this
        // reset App as their starting state.
        app_.automation = true;
        app_.applyAutomationReset();
        // Captures and reports go to the temporary folder, the profile to its "data" subfolder.
        // create_directories makes that subfolder and any missing parent before any step writes
        // into it.
        app_.shotsDir = dir_.string();
        app_.dataDir = (dir_ / "data").string();
        fs::create_directories(app_.dataDir);
    }

    // What the main loop does after a pass's UI: the capture is written (here: recorded).
    void writeCapture() {
        // Clearing pendingCapture is the only thing that lets the script move on: while a capture
        // is pending, every selfTestStep does nothing, its wait included.
        if (app_.pendingCapture.empty()) return;
        written_.push_back(app_.pendingCapture);
        app_.pendingCapture.clear();
    }

    App app_;
    SelfTestScript script_;
    TempFolder temp_;
    // dir_ is declared after temp_, so temp_ is constructed first and dir_ can read its folder;
    // swapping the two declarations would read a TempFolder that does not exist yet.
    fs::path dir_{temp_.dir()};
    std::vector<std::string> written_;
};

TEST_F(SelfTestScriptTest, RequestsTheThirtyThreeCapturesInOrder) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < selfTestStepCount(); ++i)
        if (const char* c = selfTestCaptureOf(i)) names.push_back(c);
    EXPECT_EQ(names, kCaptures);
    EXPECT_EQ(selfTestCaptureCount(), 33);
    // 57 steps carry 33 captures, so 24 steps only act or wait and give null from
    // selfTestCaptureOf.
    EXPECT_EQ(selfTestStepCount(), 57);
}

TEST_F(SelfTestScriptTest, HomeWaitsForTheScanThreadBeforeTheFirstCapture) {
    app_.screen = ScreenSettings;
    // With detection still running, 50 passes bring the program back to the home screen but go no
    // further: the script stays at step 0 and requests nothing.
    for (int i = 0; i < 50; ++i) selfTestStep(app_, script_);
    EXPECT_EQ(app_.screen, ScreenHome);
    EXPECT_TRUE(app_.pendingCapture.empty());
    EXPECT_EQ(script_.step, 0);

    // detectionDone is set with store(), as the scan thread would set it in the running program.
    app_.detectionDone.store(true);
    int passes = 0;
    // At most 20 passes are allowed here; the first capture has to come within 14, which bounds
    // what is left of the current wait plus the home step's own wait.
    while (app_.pendingCapture.empty() && passes < 20) {
        selfTestStep(app_, script_);
        ++passes;
    }
    EXPECT_EQ(app_.pendingCapture, "01_home");
    // What is left of the wait, the step again with its own wait of 6, then the capture.
    EXPECT_LE(passes, 14);
}

TEST_F(SelfTestScriptTest, APendingCaptureStopsEverythingEvenTheWait) {
    script_.step = stepOf("01b_tutorial");
    script_.wait = 3;
    app_.pendingCapture = "manual";
    // Ten passes with a capture pending: the wait stays at 3 and the foreign "manual" capture is
    // neither replaced nor cleared.
    for (int i = 0; i < 10; ++i) selfTestStep(app_, script_);
    EXPECT_EQ(script_.wait, 3);
    EXPECT_EQ(app_.pendingCapture, "manual");
    app_.pendingCapture.clear();
    // Once the capture is written, three passes use up the wait of 3 and only the fourth requests
    // 01b_tutorial.
    for (int i = 0; i < 3; ++i) selfTestStep(app_, script_);
    EXPECT_TRUE(app_.pendingCapture.empty());
    selfTestStep(app_, script_);
    EXPECT_EQ(app_.pendingCapture, "01b_tutorial");
}

TEST_F(SelfTestScriptTest, TheDeferredActionRunsInItsOwnPassAndTheWaitCountsFromTheNext) {
    script_.step = stepOf("01_home");
    // Pass traced here: pass 1 requests 01_home; pass 2 does nothing because the capture is not
    // yet written; after writing, pass 3 runs the deferred action (the tour opens at page 1) and
    // requests nothing; passes 4 to 7 are the wait; pass 8 requests 01b_tutorial.
    selfTestStep(app_, script_);
    ASSERT_EQ(app_.pendingCapture, "01_home");
    EXPECT_FALSE(app_.tourVisible) << "the picture shows the state before the change";
    selfTestStep(app_, script_);  // not yet written: nothing
    EXPECT_FALSE(app_.tourVisible);
    writeCapture();
    selfTestStep(app_, script_);
    EXPECT_TRUE(app_.tourVisible);
    EXPECT_EQ(app_.tourPage, 1);
    EXPECT_TRUE(app_.pendingCapture.empty());
    for (int i = 0; i < 4; ++i) {
        selfTestStep(app_, script_);
        EXPECT_TRUE(app_.pendingCapture.empty()) << "wait pass " << i;
    }
    selfTestStep(app_, script_);
    EXPECT_EQ(app_.pendingCapture, "01b_tutorial");
}

TEST_F(SelfTestScriptTest, ConditionStepsHoldUntilTheirStateAppears) {
    script_.step = stepOf("12_summary");
    app_.screen = ScreenRound;
    app_.roundPhase = RoundBetween;
    // A summary capture needs the between-rounds phase with nextRound past 1; 20 passes with
    // nextRound 1 must request nothing, and the first pass after it becomes 2 must.
    app_.session.nextRound = 1;  // still the first round: not yet
    for (int i = 0; i < 20; ++i) selfTestStep(app_, script_);
    EXPECT_TRUE(app_.pendingCapture.empty());
    app_.session.nextRound = 2;
    selfTestStep(app_, script_);
    EXPECT_EQ(app_.pendingCapture, "12_summary");
}

TEST_F(SelfTestScriptTest, TheClosingPracticeRunsAtTheRecommendationOnlyWhenTheAnalysisIsValid) {
    struct Case {
        bool valid;
        double recommended;
        double expectedCm;
    };
    // An invalid analysis falls back to a practice at 35 cm whatever it recommends (52 here); a
    // valid one plays at its recommendation (41.3). Both set the same gun, skin and theme.
    for (const Case c : {Case{false, 52.0, 35.0}, Case{true, 41.3, 41.3}}) {
        SCOPED_TRACE(c.valid);
        SelfTestScript s;
        // The step right after the level-up capture starts the closing practice.
        s.step = stepOf("15c_levelup") + 1;
        app_.analysis.valid = c.valid;
        app_.analysis.recommendedCm360 = c.recommended;
        app_.screen = ScreenHome;
        selfTestStep(app_, s);
        EXPECT_EQ(app_.screen, ScreenRound);
        EXPECT_EQ(app_.sessionKind, SessionPractice);
        EXPECT_FALSE(app_.tutorialPractice);
        EXPECT_DOUBLE_EQ(app_.practiceCm, c.expectedCm);
        EXPECT_EQ(app_.gun, "longbow");
        EXPECT_EQ(app_.skin, "galaxy");
        EXPECT_EQ(app_.theme, "midnight");
    }
}

TEST_F(SelfTestScriptTest, TheLastStepEndsTheProgramAndTheScriptStaysEnded) {
    script_.step = stepOf("17_paused");
    // The 17_paused capture is requested first; only the pass after it is written ends the program
    // and moves the step to selfTestStepCount().
    selfTestStep(app_, script_);
    writeCapture();
    EXPECT_FALSE(app_.quitRequested);
    selfTestStep(app_, script_);
    EXPECT_TRUE(app_.quitRequested);
    EXPECT_EQ(script_.step, selfTestStepCount());
    app_.quitRequested = false;
    // With step at the count, further passes neither quit again nor request captures, even after
    // quitRequested is cleared.
    for (int i = 0; i < 5; ++i) selfTestStep(app_, script_);
    EXPECT_FALSE(app_.quitRequested);
    EXPECT_TRUE(app_.pendingCapture.empty());
}

TEST_F(SelfTestScriptTest, EveryStepThatWaitsHasALimitAndSaysWhatItWaitsFor) {
    int waiting = 0;
    for (int32_t i = 0; i < selfTestStepCount(); ++i) {
        // A step that awaits no state has limit 0; a step that does has a limit of at least 60 s
        // of program time. 14 of the 57 steps wait.
        if (!selfTestAwaitedStateOf(i)) {
            EXPECT_EQ(selfTestLimitOf(i), 0) << i;
            continue;
        }
        ++waiting;
        EXPECT_GE(selfTestLimitOf(i), 60) << i;
    }
    EXPECT_EQ(waiting, 14);
}

TEST_F(SelfTestScriptTest, AStateThatNeverComesEndsTheRunOnceTheStepsLimitHasPassed) {
    // The Scope Check's second round never shows: the session stays on the results screen.
    const int32_t step = stepOf("14c_scope_round");
    script_.step = step;
    app_.screen = ScreenResults;
    const double limit = selfTestLimitOf(step);
    ASSERT_GT(limit, 0);
    // Half a second of program time per pass. The test's own limit: a few times the passes
    // the step's limit needs.
    const int bound = static_cast<int>(limit * 2) * 4;
    int passes = 0;
    for (; passes < bound && !app_.quitRequested; ++passes) {
        app_.now += 0.5;
        selfTestStep(app_, script_);
        // now - 0.5 is the time before this pass; while that is still within the limit, ending the
        // run would be giving up early.
        if (app_.now - 0.5 <= limit) {
            ASSERT_FALSE(app_.quitRequested) << "gave up early, pass " << passes;
        }
    }
    ASSERT_TRUE(app_.quitRequested) << "still waiting after " << passes << " passes";
    // Steps are counted from 1 in the message, hence step + 1 "of 57".
    EXPECT_EQ(app_.automationFailure,
              "The self-test gave up at step " + std::to_string(step + 1) + " of 57: the fourth flick target of the "
              "Scope Check's second round did not come within 240 s of program time.");
    EXPECT_EQ(script_.step, selfTestStepCount());
    // Ended for good: nothing further happens.
    app_.quitRequested = false;
    for (int i = 0; i < 5; ++i) selfTestStep(app_, script_);
    EXPECT_FALSE(app_.quitRequested);
    EXPECT_TRUE(app_.pendingCapture.empty());
}

TEST_F(SelfTestScriptTest, AtHighSpeedsAStateGetsItsPassesEvenWhenProgramTimeRunsAhead) {
    script_.step = stepOf("01_home") - 1;  // the wait for the scan thread
    // Even when every pass jumps 1000 s, past any limit, the step must not give up before
    // kSelfTestMinWaitPasses passes.
    for (int i = 0; i < kSelfTestMinWaitPasses; ++i) {
        app_.now += 1000;  // far past any limit at every pass
        selfTestStep(app_, script_);
        ASSERT_FALSE(app_.quitRequested) << "pass " << i;
    }
    app_.detectionDone.store(true);
    for (int i = 0; i < 20 && app_.pendingCapture.empty(); ++i) selfTestStep(app_, script_);
    EXPECT_EQ(app_.pendingCapture, "01_home");
    EXPECT_TRUE(app_.automationFailure.empty());
    // The wait of the next step starts from nothing.
    EXPECT_LT(script_.waitingSince, 0);
}

// ---- Reports -----------------------------------------------------------------

TEST_F(SelfTestScriptTest, AnInvalidAnalysisReportsValidZeroAndEndsWithTheSavedLine) {
    app_.resultCm = 51.03;
    app_.reportPath = "";
    // With an invalid analysis the report has the header line, no round lines and the saved line,
    // which is bare for an empty reportPath.
    const std::vector<std::string> lines = test_files::lines(selfTestReport(app_));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "valid=0 start_cm=51.03 rec_cm=0.00 range=0.00-0.00 range90=0.00-0.00 conf= perf=0.00 bal=0 0.00 "
              "w=0.00 trend=0.00 rounds=0");
    EXPECT_EQ(lines[1], "saved=");
}

TEST_F(SelfTestScriptTest, TheReportListsEveryRoundAndEverySensCheck) {
    AnalysisResult& a = app_.analysis;
    a.valid = true;
    a.recommendedCm360 = 45.123;
    a.lowCm360 = 40.844;
    a.highCm360 = 48.951;
    a.wideLowCm360 = 35.92;
    a.wideHighCm360 = 52.49;
    a.confidence = "Medium";
    a.fitPeakCm360 = 45.5;
    a.hasFlickLanding = true;
    a.flickLandingCm360 = 43.21;
    a.flickLandingBlend = 0.25;
    a.trendPctPerRound = -0.07;
    RoundMetrics m;
    m.roundNumber = 3;
    m.stage = 2;
    m.cm360 = 27.66;
    m.throughput = 11.134;
    m.accuracy = 0.84;
    m.trackScore = 0.8814;
    m.performance = 103.94;
    m.overflickPct = 27.4;
    m.underflickPct = 18.6;
    a.rounds = {m};
    app_.resultCm = 51.03;
    app_.reportPath = "out/data/reports/Tarvion_20261210_094132.txt";
    SensCheckEntry confirmed;
    confirmed.beforeCm360 = 46.25;
    confirmed.afterCm360 = 45.12;
    confirmed.changePct = -2.443;
    confirmed.confidence = "Medium";
    confirmed.confirmed = true;
    SensCheckEntry tweak = confirmed;
    tweak.afterCm360 = 50.0;
    tweak.changePct = 8.108;
    tweak.confidence = "Low";
    tweak.confirmed = false;
    app_.sensChecks = {confirmed, tweak};

    const std::vector<std::string> lines = test_files::lines(selfTestReport(app_));
    ASSERT_EQ(lines.size(), 5u);
    // Rounding traced: 45.123 gives rec_cm 45.12, 40.844 and 48.951 give range 40.84-48.95, perf
    // is fitPeakCm360 45.50, and bal=1 comes from hasFlickLanding with its landing 43.21 and blend
    // 0.25.
    EXPECT_EQ(lines[0],
              "valid=1 start_cm=51.03 rec_cm=45.12 range=40.84-48.95 range90=35.92-52.49 conf=Medium perf=45.50 bal=1 "
              "43.21 w=0.25 trend=-0.07 rounds=1");
    // Round fields use their own precision: cm 27.66 to 27.7, tp 11.134 to 11.13, track 0.8814 to
    // 0.881, y (the performance) 103.94 to 103.9, and over 27.4 and under 18.6 to whole numbers,
    // 27 and 19.
    EXPECT_EQ(lines[1], "  round 3 stage 2 cm 27.7 tp 11.13 acc 0.84 track 0.881 y 103.9 over 27 under 19");
    EXPECT_EQ(lines[2], "saved=out/data/reports/Tarvion_20261210_094132.txt");
    // The change is printed with an explicit sign and one decimal (-2.443 to -2.4%, 8.108 to
    // +8.1%); confirmed gives "confirmed", otherwise "tweak".
    EXPECT_EQ(lines[3], "check: 46.25 -> 45.12 (-2.4%) confirmed conf Medium");
    EXPECT_EQ(lines[4], "check: 46.25 -> 50.00 (+8.1%) tweak conf Low");
}

// Only the scope radius and each target's distance are set; every other field keeps its default,
// which is all scopeRangeReport reads here.
RoundResult scopeRound(double radius, std::vector<double> distances) {
    RoundResult r;
    r.config.scopeRadius = radius;
    for (double d : distances) {
        TargetRecord t;
        t.distance = d;
        r.targets.push_back(t);
    }
    return r;
}

TEST_F(SelfTestScriptTest, ScopeRangeTakesTheLastRadiusAndTheFarthestRatioOfEveryRound) {
    struct Case {
        const char* what;
        std::vector<RoundResult> rounds;
        const char* expected;
    };
    // Worked cases: 8 of radius 10 gives 80%; 4.5/5 = 90% beats 7/9.24 = 76%, while the radius
    // shown is the last round's 9.24; a target-less last round keeps 9.24, and 3/9.24 = 32.5%
    // prints as 32%.
    const std::vector<Case> cases = {
        {"no rounds", {}, "scope radius 0.00 deg, farthest spawn 0% of the radius\n"},
        {"one round", {scopeRound(10, {2, 8, 5})}, "scope radius 10.00 deg, farthest spawn 80% of the radius\n"},
        {"the farthest ratio may sit in an earlier round with another radius",
         {scopeRound(5, {4.5}), scopeRound(9.24, {3, 7})},
         "scope radius 9.24 deg, farthest spawn 90% of the radius\n"},
        {"a last round without targets keeps the radius before it",
         {scopeRound(9.24, {3}), scopeRound(4, {})},
         "scope radius 9.24 deg, farthest spawn 32% of the radius\n"},
        {"a zero radius does not divide by zero", {scopeRound(0, {0})},
         "scope radius 0.00 deg, farthest spawn 0% of the radius\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app_.scopeSession.results = c.rounds;
        EXPECT_EQ(scopeRangeReport(app_), c.expected);
    }
}

TEST_F(SelfTestScriptTest, ReportsGoIntoTheShotsFolderAndAnUnwritableFolderIsSkipped) {
    app_.scopeSession.results = {scopeRound(10, {5})};
    ASSERT_TRUE(writeSelfTestReport(app_));
    ASSERT_TRUE(writeScopeRangeReport(app_));
    EXPECT_EQ(readText(dir_ / "selftest.txt"), selfTestReport(app_));
    // One target at 5 within radius 10 gives 50%.
    EXPECT_EQ(readText(dir_ / "scope_range.txt"), "scope radius 10.00 deg, farthest spawn 50% of the radius\n");
    // An older report is replaced, not appended to.
    app_.resultCm = 12.5;
    ASSERT_TRUE(writeSelfTestReport(app_));
    EXPECT_EQ(readText(dir_ / "selftest.txt"), selfTestReport(app_));

    // A folder two levels missing is not created, so both writes report false.
    app_.shotsDir = (dir_ / "missing" / "deeper").string();
    EXPECT_FALSE(writeSelfTestReport(app_));
    EXPECT_FALSE(writeScopeRangeReport(app_));
    // The script goes on past the report steps all the same, and notes what is missing.
    SelfTestScript s;
    s.step = stepOf("14d_scope_result") - 1;
    app_.screen = ScreenScopeResult;
    // From the step before 14d_scope_result on the scope result screen, one pass reaches the
    // capture step; with its wait zeroed, the next pass goes to the history screen and the
    // 15_history step.
    selfTestStep(app_, s);
    EXPECT_EQ(s.step, stepOf("14d_scope_result"));
    s.step += 1;
    s.wait = 0;
    selfTestStep(app_, s);
    EXPECT_EQ(app_.screen, ScreenHistory);
    EXPECT_EQ(s.step, stepOf("15_history"));
    // Both failed paths are noted in unwrittenFiles, the scope range report first, then the
    // self-test report.
    EXPECT_EQ(app_.unwrittenFiles, (std::vector<std::string>{scopeRangeReportPath(app_), selfTestReportPath(app_)}));
}

// ---- The whole script over the real sessions, without a window ----------------

TEST_F(SelfTestScriptTest, AHeadlessRunPlaysEverySessionAndWritesBothReports) {
    app_.detectionDone.store(true);
    const double dt = 1.0 / 60;
    double wall = 0;
    int passes = 0;
    // A fixed 60 Hz wall clock, with each pass in the main loop's order: advance the clock, update
    // the frame, write the capture, answer a share request, then step the script. 200000 passes is
    // about 55 minutes of wall time at 1/60 s.
    for (; passes < 200000 && !app_.quitRequested; ++passes) {
        wall += dt;
        advanceAppClock(app_, wall, dt);
        updateFrame(app_, dt);
        writeCapture();
        // The share card the results screen would draw and save.
        if (app_.shareRequested) {
            app_.shareRequested = false;
            app_.toast = "Saved";
        }
        selfTestStep(app_, script_);
    }
    ASSERT_TRUE(app_.quitRequested) << "stalled at step " << script_.step << " after " << written_.size()
                                    << " captures";
    EXPECT_EQ(app_.automationFailure, "");
    EXPECT_TRUE(app_.unwrittenFiles.empty());
    EXPECT_EQ(written_, kCaptures);
    EXPECT_EQ(app_.sessionKind, SessionPractice);
    EXPECT_EQ(app_.roundPhase, RoundPaused);

    const std::vector<std::string> report = test_files::lines(readText(dir_ / "selftest.txt"));
    ASSERT_GE(report.size(), 3u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report[0], m, std::regex("^valid=1 .* rounds=(\\d+)$"))) << report[0];
    const size_t rounds = std::stoul(m[1]);
    EXPECT_GT(rounds, 10u) << "the Sens Check pools the finder's rounds";
    // The report is one header line, one line per round, the saved line and one line per sens
    // check, so its length pins down all of them.
    ASSERT_EQ(report.size(), 1 + rounds + 1 + app_.sensChecks.size());
    EXPECT_EQ(app_.sensChecks.size(), 1u);
    EXPECT_EQ(report[1 + rounds], "saved=" + app_.reportPath);
    EXPECT_TRUE(fs::exists(app_.reportPath));
    EXPECT_TRUE(std::regex_match(report.back(), std::regex("check: [0-9.]+ -> [0-9.]+ \\([+-][0-9.]+%\\) "
                                                           "(confirmed|tweak) conf (High|Medium|Low)")))
        << report.back();
    const std::string scope = readText(dir_ / "scope_range.txt");
    ASSERT_TRUE(std::regex_match(scope, m, std::regex("scope radius [0-9.]+ deg, farthest spawn (\\d+)% of the radius\n")))
        << scope;
    // 80% is the farthest ratio this test accepts for scoped targets.
    EXPECT_LE(std::stoi(m[1]), 80) << "scoped targets stay inside the scope circle";
}

// The headless script at one speed and frame time: selftest.txt without its "saved=" line
// (the report's name carries the time of day), or "stalled" past a generous pass limit.
std::string headlessReport(double speed, double dt) {
    App app;
    app.automation = true;
    app.applyAutomationReset();
    app.automationSpeed = speed;
    const TempFolder temp;
    const fs::path dir = temp.dir();
    app.shotsDir = dir.string();
    app.dataDir = (dir / "data").string();
    fs::create_directories(app.dataDir);
    app.detectionDone.store(true);
    SelfTestScript script;
    double wall = 0;
    for (int passes = 0; passes < 3000000 && !app.quitRequested; ++passes) {
        wall += dt;
        advanceAppClock(app, wall, dt);
        updateFrame(app, dt);
        // Captures are thrown away rather than recorded: only the report is compared.
        app.pendingCapture.clear();
        if (app.shareRequested) {
            app.shareRequested = false;
            app.toast = "Saved";
        }
        selfTestStep(app, script);
    }
    // A run that never quits is marked "stalled" ahead of whatever report an earlier part of the
    // run may have written.
    std::string report = app.quitRequested ? "" : "stalled\n";
    for (const std::string& line : test_files::lines(readText(dir / "selftest.txt")))
        if (line.rfind("saved=", 0) != 0) report += line + "\n";
    return report;
}

TEST(SelfTestSpeed, BothEndsOfTheAcceptedRangeGiveTheResultOfSpeedOne) {
    // Each frame time is played at speed 1, at kMinAutomationSpeed and at kMaxAutomationSpeed, and
    // the three reports must match line for line; the speed-1 run must itself be valid.
    for (double dt : {1.0 / 60, 0.1}) {
        SCOPED_TRACE(dt);
        const std::string atOne = headlessReport(1.0, dt);
        ASSERT_EQ(atOne.rfind("valid=1 ", 0), 0u) << atOne;
        EXPECT_EQ(headlessReport(kMinAutomationSpeed, dt), atOne);
        EXPECT_EQ(headlessReport(kMaxAutomationSpeed, dt), atOne);
    }
}

// ---- The built program, end to end ---------------------------------------------

// What a whole run leaves in its output folder: every capture at the window's size, both
// reports, the saved text report and the run's own profile.
void expectWholeSelfTest(const fs::path& dir, const fs::path& out) {
    std::vector<std::string> missing;
    for (const std::string& name : kCaptures)
        if (!fs::exists(out / (name + ".bmp"))) missing.push_back(name);
    EXPECT_TRUE(missing.empty()) << "first missing: " << (missing.empty() ? "" : missing.front());
    for (const std::string& name : kCaptures) {
        std::ifstream bmp(out / (name + ".bmp"), std::ios::binary);
        unsigned char header[26] = {};
        // A file that cannot be read is skipped here; the missing list above already reports it.
        if (!bmp.read(reinterpret_cast<char*>(header), sizeof header)) continue;
        // Width and height are little-endian 32-bit values at offsets 18 and 22: 1600 is 0x640,
        // stored as header[18] = 0x40, header[19] = 0x06.
        const int32_t w = header[18] | header[19] << 8 | header[20] << 16 | header[21] << 24;
        const int32_t h = header[22] | header[23] << 8 | header[24] << 16 | header[25] << 24;
        EXPECT_EQ(header[0], 'B') << name;
        EXPECT_EQ(w, 1600) << name;
        // A negative height marks rows stored top-down, so only its absolute value is compared.
        EXPECT_EQ(h < 0 ? -h : h, 900) << name;
    }
    const std::vector<std::string> report = test_files::lines(readText(out / "selftest.txt"));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].rfind("valid=1 ", 0), 0u) << report[0];
    bool saved = false;
    for (const std::string& line : report) {
        if (line.rfind("saved=", 0) != 0) continue;
        saved = true;
        // A Windows build writes the path with backslashes.
        std::string text = line.substr(6);
        for (char& c : text)
            if (c == '\\') c = '/';
        const fs::path path = text;
        // A relative path is resolved against the run's folder, the working directory runIn gave
        // the program.
        EXPECT_TRUE(fs::exists(path.is_absolute() ? path : dir / path)) << line;
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(report.back().rfind("check: ", 0), 0u) << report.back();
    std::smatch m;
    const std::string scope = readText(out / "scope_range.txt");
    ASSERT_TRUE(std::regex_match(scope, m, std::regex("scope radius [0-9.]+ deg, farthest spawn (\\d+)% of the radius\n")))
        << scope;
    EXPECT_LE(std::stoi(m[1]), 80);
    // The run's profile stays in its own data folder.
    EXPECT_TRUE(fs::exists(out / "data" / "settings.ini"));
}

// Runs in its own ctest (app_selftest_run) with its own time limit, under a private X
// server so no other test's window or injected input meets it.
TEST(SelfTestRun, TheProgramPlaysTheScriptAndLeavesEveryCaptureAndBothReports) {
    // The test runs only when TARVION_SELFTEST_RUN is set; without it, it is skipped.
    if (!std::getenv("TARVION_SELFTEST_RUN")) GTEST_SKIP() << "runs as the ctest app_selftest_run";
    if (const std::string why = program_run::whyNotNative(); !why.empty()) GTEST_SKIP() << why;
    const TempFolder temp;
    const fs::path dir = temp.dir();
    // Speed 8 keeps every state the script waits for on screen for several frames even
    // when llvmpipe is slow on a loaded machine.
    EXPECT_EQ(program_run::runNative(dir, "--selftest --shots out --scale 1 --speed 8", 1500), 0)
        << readText(dir / "run.log");
    expectWholeSelfTest(dir, dir / "out");
    // runNative points APPDATA at dir/home, so a "home" folder would mean the run wrote outside
    // its --shots output folder.
    EXPECT_FALSE(fs::exists(dir / "home"));
}

// The Windows build under Wine, run by the Windows test stage (scripts/test_windows.sh),
// which names the program in TARVION_WINE_EXE and has the Wine prefix and display ready.
// The captures go to the folder TARVION_WINE_SELFTEST_KEEP names, when set, for the stage
// to hold against the native build's.
TEST(SelfTestRun, TheWindowsBuildPlaysTheScriptUnderWine) {
    const char* exe = std::getenv("TARVION_WINE_EXE");
    // Without TARVION_WINE_EXE the test is skipped, since it runs only in the Windows test stage.
    if (!exe) GTEST_SKIP() << "runs in the Windows test stage";
    const TempFolder temp;
    const fs::path dir = temp.dir();
    // The Wine run gets 600 s against the native run's 1500 s.
    EXPECT_EQ(program_run::runUnderWine(exe, dir, "--selftest --shots out --scale 1 --speed 8", 600), 0)
        << readText(dir / "run.log");
    expectWholeSelfTest(dir, dir / "out");
    if (const char* keep = std::getenv("TARVION_WINE_SELFTEST_KEEP")) {
        fs::create_directories(keep);
        for (const std::string& name : kCaptures) {
            std::error_code ec;
            // Copying errors go into ec and the loop carries on; a missing capture is already
            // reported by expectWholeSelfTest.
            fs::copy_file(dir / "out" / (name + ".bmp"), fs::path(keep) / (name + ".bmp"),
                          fs::copy_options::overwrite_existing, ec);
        }
    }
}

}  // namespace
