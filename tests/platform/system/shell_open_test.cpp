// The system opener: what is refused before anything starts, a missing opener told from a
// started one, and a started one's exit (stand-in xdg-open scripts on PATH).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "platform/system/exe.h"
#include "platform/system/shell_open.h"
#include "tests/support/stand_in_opener.h"
#include "tests/support/time_limit.h"

namespace fs = std::filesystem;

namespace {

// PATH holds a stand-in opener (or none).
class OpenerPath : public ::testing::Test {
protected:
    StandInOpener opener_;
};

TEST_F(OpenerPath, RefusedTargetsStartNothing) {
    opener_.recording();
    for (const char* target : {"", "-h", "--version"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(plat::openExternal(target), plat::OpenResult::Failed);
    }
    EXPECT_FALSE(plat::openFolder(""));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(opener_.record()));
}

TEST_F(OpenerPath, StartedOpenerGetsTheTargetAsOneArgument) {
    opener_.recording();
    EXPECT_EQ(plat::openExternal("https://pay.example/a b?c=$HOME"), plat::OpenResult::Opened);
    EXPECT_EQ(opener_.recorded(), "https://pay.example/a b?c=$HOME\n");
    fs::remove(opener_.record());
    EXPECT_TRUE(plat::openFolder("/tmp/some folder"));
    EXPECT_EQ(opener_.recorded(), "/tmp/some folder\n");
}

// The program ignores SIGXFSZ for itself, and a new build an update starts ignores SIGTTOU;
// what it starts (a browser, a file manager) gets the system's handling of both back, and no
// hand-over of an update's restart, which the program takes out of its environment as it
// starts.
TEST_F(OpenerPath, TheOpenerStartsWithTheSignalsAndEnvironmentOfItsOwn) {
    // As a new build an update started finds its environment.
    ASSERT_TRUE(plat::setEnv("TARVION_PROFILE_HANDOVER", "fd:3:1:up"));
    plat::takeSuccessorHandOver();
    bool left = false;
    plat::getEnv("TARVION_PROFILE_HANDOVER", &left);
    EXPECT_FALSE(left) << "the hand-over stayed in the program's own environment";
    const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    const auto ttou = std::signal(SIGTTOU, SIG_IGN);
    opener_.script("{ grep '^SigIgn:' /proc/self/status; env | grep -c '^TARVION_PROFILE_HANDOVER=' ; } > '" +
                   opener_.record() + ".part'; mv '" + opener_.record() + ".part' '" + opener_.record() + "'");
    EXPECT_EQ(plat::openExternal("https://pay.example/"), plat::OpenResult::Opened);
    const std::string seen = opener_.recorded();
    std::signal(SIGXFSZ, xfsz);
    std::signal(SIGTTOU, ttou);
    plat::unsetEnv("TARVION_PROFILE_HANDOVER");
    const size_t tab = seen.find_first_of("\t ");
    ASSERT_NE(tab, std::string::npos) << seen;
    const unsigned long long ignored = std::stoull(seen.substr(tab + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << "SIGXFSZ is still ignored in the opener";
    EXPECT_EQ(ignored & (1ull << (SIGTTOU - 1)), 0u) << "SIGTTOU is still ignored in the opener";
    EXPECT_NE(seen.find("\n0\n"), std::string::npos) << "the opener got the hand-over: " << seen;
}

// The opener's exit is what tells whether the target was shown: xdg-open exits 3 when no
// program on the system takes the target. The call itself never waits for it: each stand-in
// holds on until the test lets it go, which it does only once the call has returned.
TEST_F(OpenerPath, ExitOfAStartedOpenerIsItsOutcome) {
    const struct {
        const char* name;
        const char* script;
        plat::OpenResult outcome;
    } cases[] = {
        {"shown", "exit 0", plat::OpenResult::Opened},
        {"no program takes folders", "exit 3", plat::OpenResult::NoOpener},
        {"the program failed", "exit 4", plat::OpenResult::Failed},
        {"killed", "kill -9 $$", plat::OpenResult::Failed},
    };
    const std::string release = opener_.record() + ".release";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(release);
        opener_.script("while [ ! -e '" + release + "' ]; do sleep 0.01; done\n" + c.script);
        uint64_t watch = 0;
        plat::OpenResult started = plat::OpenResult::Failed;
        const auto letGo = [&] { test_files::write(release, ""); };
        EXPECT_TRUE(time_limit::finishesWithin(
            std::chrono::seconds(30), [&] { started = plat::openExternal("/tmp/some folder", &watch); }, letGo))
            << "the call waited for the opener";
        letGo();
        ASSERT_EQ(started, plat::OpenResult::Pending);
        ASSERT_NE(watch, 0u);
        // Let go at once, it ends well within the time after which a running opener counts as shown.
        plat::OpenResult got = plat::OpenResult::Pending;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (got == plat::OpenResult::Pending && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            got = plat::openerOutcome(watch);
        }
        EXPECT_EQ(got, c.outcome);
        EXPECT_EQ(plat::openerOutcome(watch), plat::OpenResult::Opened);  // told once, then forgotten
    }
}

// Refusals and a missing opener are final at once: nothing to watch.
TEST_F(OpenerPath, FinalOutcomesNeedNoWatch) {
    uint64_t watch = 99;
    EXPECT_EQ(plat::openExternal("-h", &watch), plat::OpenResult::Failed);
    EXPECT_EQ(watch, 0u);
    watch = 99;
    EXPECT_EQ(plat::openExternal("/tmp", &watch), plat::OpenResult::NoOpener);
    EXPECT_EQ(watch, 0u);
}

TEST_F(OpenerPath, NoOpenerOnThePath) {
    EXPECT_EQ(plat::openExternal("https://pay.example/"), plat::OpenResult::NoOpener);
    EXPECT_FALSE(plat::openFolder("/tmp"));
}

}  // namespace
