#include <gtest/gtest.h>

#include "platform/base/process.h"
#include "platform/system/exe.h"
#include "platform/system/hash.h"
#include "tests/support/scoped_env.h"
#include "tests/updater/helpers.h"
#include "updater/steps.h"
#include "updater/updater.h"

namespace {

using namespace updater_test;

// The sha256 is empty here: the fetch tests compare only the returned text, so this manifest need
// not describe an installable build.
const std::string kManifest =
    R"({"version": "2.2.0", "url": "https://example.invalid/T.exe", "sha256": "", "notes": "New maps\nFaster"})";

// Points the system's temporary folder at a private one, to see what the check leaves there.
class PrivateTemp {
public:
    // Zero entries means the fetch removed the temporary file it downloaded into.
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(dir_.dir()), fs::directory_iterator()));
    }

private:
    TempFolder dir_;
    // Declared after dir_, so the folder exists before TMPDIR names it; members are destroyed in
    // reverse order, so TMPDIR is restored before the folder is removed.
    ScopedEnv tmpdir_{"TMPDIR", dir_.path()};
};

// The default answers 404, so the fallback is tried, and both requests carry ?t=1234.
TEST(FetchManifest, DefaultThenFallbackWithCacheBusters) {
    LoopbackServer server;
    ASSERT_TRUE(server.ready());
    server.serve("fallback.json", kManifest);
    PrivateTemp temp;
    std::string text;
    ASSERT_TRUE(updater::fetchManifest("", server.url("/status/404"), server.url("/fallback.json"), 1234, text));
    EXPECT_EQ(text, kManifest);
    const std::vector<std::string> req = server.requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_EQ(req[0], "/status/404?t=1234");
    EXPECT_EQ(req[1], "/fallback.json?t=1234");
    EXPECT_EQ(temp.entries(), 0u) << "the temporary manifest file was left behind";
}

TEST(FetchManifest, DefaultThatAnswersNeedsNoFallback) {
    LoopbackServer server;
    ASSERT_TRUE(server.ready());
    server.serve("latest.json", kManifest);
    std::string text;
    ASSERT_TRUE(updater::fetchManifest("", server.url("/latest.json?ch=beta"), server.url("/never"), 7, text));
    // The default URL already has a query, so the buster is joined with & rather than ?; the
    // fallback is never requested.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/latest.json?ch=beta&t=7"});
}

TEST(FetchManifest, BothFailingEndsSilentlyAndCleansUp) {
    LoopbackServer server;
    ASSERT_TRUE(server.ready());
    PrivateTemp temp;
    std::string text = "left over";
    // On failure the output is cleared even though it held text before the call.
    EXPECT_FALSE(updater::fetchManifest("", server.url("/status/500"), server.url("/status/404"), 1, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(temp.entries(), 0u);
}

TEST(FetchManifest, OverrideIsTheOnlySourceTried) {
    LoopbackServer server;
    ASSERT_TRUE(server.ready());
    server.serve("fallback.json", kManifest);
    PrivateTemp temp;
    std::string text;
    // The override's 404 ends the fetch, even though the fallback would have served a valid
    // manifest.
    EXPECT_FALSE(updater::fetchManifest(server.url("/status/404"), server.url("/fallback.json"),
                                        server.url("/fallback.json"), 9, text));
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/status/404?t=9"});
    EXPECT_EQ(temp.entries(), 0u);
}

TEST(FetchManifest, FileOverrideGetsNoCacheBuster) {
    TempFolder dir;
    dir.write("latest.json", kManifest);
    std::string text;
    // File URLs are read directly and get no t= suffix; the missing file makes the fetch fail.
    ASSERT_TRUE(updater::fetchManifest(fileUrl(dir.at("latest.json")), "", "", 5, text));
    EXPECT_EQ(text, kManifest);
    EXPECT_FALSE(updater::fetchManifest(fileUrl(dir.at("missing.json")), "", "", 5, text));
}

TEST(FetchManifest, PlainHttpOverrideElsewhereIsRefused) {
    std::string text;
    EXPECT_FALSE(updater::fetchManifest("http://example.invalid/latest.json", "", "", 5, text));
}

TEST(FetchManifest, OversizedManifestIsRefused) {
    TempFolder dir;
    test_files::write(dir.at("huge.json"),
             kManifest + std::string(static_cast<size_t>(updater::kManifestMaxBytes), ' '));
    std::string text;
    EXPECT_FALSE(updater::fetchManifest(fileUrl(dir.at("huge.json")), "", "", 5, text));
    EXPECT_TRUE(text.empty());
}

// The calls the shell and the home screen make, in their order. The check runs once per
// process, so this one test drives it from start to the installed state.
TEST(UpdaterPublic, CheckOfferInstallRestart) {
    EXPECT_FALSE(updater::hasManifestSource());  // no built-in server: only an override
    EXPECT_FALSE(updater::updateCheckFinished());
    EXPECT_EQ(updater::updateState(), updater::UpdateIdle);

    LoopbackServer server;
    ASSERT_TRUE(server.ready());
    TempFolder dir;
    // The dummy build padded to 700000 bytes is served under /slow/; its digest is taken from an
    // identical copy on disk, so the manifest's sha256 matches the download.
    const std::string payload = test_files::paddedTo(test_files::read(UPDATER_DUMMY_EXE), 700000);
    server.serve("Tarvion-2.2.0", payload);
    dir.write("payload", payload);
    const std::string digest = plat::sha256File(dir.file("payload"));
    // The notes contain an escaped quote and \n, to check that both come back unescaped in
    // info.notes.
    const std::string manifest = "{\"version\": \"2.2.0\", \"url\": \"" + server.url("/slow/Tarvion-2.2.0") +
                                 "\", \"sha256\": \"" + digest + "\", \"notes\": \"Say \\\"hi\\\"\\nBye\"}";
    dir.write("latest.json", manifest);

    const std::string exe = dir.file("Tarvion");
    const std::string oldBuild = plat::executableMagic() + "running build";
    test_files::write(exe, oldBuild);
    // A leftover from an earlier update, which deleteOldExe must remove before the check.
    test_files::write(exe + ".old", "from the update before");
    updater::setExecutablePathForTesting(exe);

    updater::setManifestUrl(fileUrl(dir.at("latest.json")));
    EXPECT_TRUE(updater::hasManifestSource());
    updater::deleteOldExe();
    EXPECT_FALSE(fs::exists(exe + ".old"));
    updater::checkAsync();
    const auto checkDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!updater::updateCheckFinished() && std::chrono::steady_clock::now() < checkDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(updater::updateCheckFinished());
    const updater::UpdateInfo info = updater::getUpdateInfo();
    EXPECT_TRUE(info.available);
    EXPECT_EQ(info.version, "2.2.0");
    EXPECT_EQ(info.sha256, digest);
    EXPECT_EQ(info.notes, "Say \"hi\"\nBye");

    // The state is Installing as soon as installAsync returns, which is why the second call can be
    // checked to start nothing.
    updater::installAsync();
    EXPECT_EQ(updater::updateState(), updater::UpdateInstalling);
    updater::installAsync();  // a second accept while one runs starts nothing
    // The install waits for the new build to say it is up, which may take long on a busy machine.
    const auto installDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (updater::updateState() == updater::UpdateInstalling && std::chrono::steady_clock::now() < installDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(updater::updateState(), updater::UpdateInstalled) << updater::updateMessage();
    EXPECT_EQ(updater::updateMessage(), "Updated to 2.2.0 - restarting...");
    // A single request shows that the second installAsync did not download again.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/slow/Tarvion-2.2.0"});
    // The new build takes the program's name itself once it is up, and marks that it has.
    const fs::path mark = exe + ".ran";
    ASSERT_TRUE(test_files::waitForFile(mark));
    EXPECT_EQ(test_files::read(mark), "ran as successor\ntook the name\n");
    EXPECT_EQ(test_files::read(exe), payload);
    EXPECT_FALSE(fs::exists(exe + ".old")) << "the previous version outlived the update";
    // Clears the override so that later tests use the real executable path.
    updater::setExecutablePathForTesting("");
}

}  // namespace
