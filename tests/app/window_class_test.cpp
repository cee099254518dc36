// The program's window has the program's own class and name (WM_CLASS) whatever its file is
// called: the first session after an update runs from the download's name, and a dock must
// not take it for another program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/platform/system/child_process.h"
#include "tests/platform/system/private_x.h"
#include "tests/platform/system/x_class.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBinary = fs::path(TARVION_BINARY_DIR) / "tarvion";

// The X window the copy started from `file` names in its profile's lock file, once it has
// one; 0 when it named none.
unsigned long windowOfCopyAt(const fs::path& file, const fs::path& appdata, int* pid) {
    const fs::path profile = appdata / "Tarvion";
    fs::create_directories(profile);
    test_files::write(profile / "settings.ini", "fullscreen=0\ntutorialDone=1\ncheckUpdates=0\nvolume=0\n");
    *pid = child::start(file.string(), {},
                        {{"APPDATA", appdata.string()},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"SDL_VIDEO_X11_WMCLASS", ""},
                         {"TARVION_PROFILE_HANDOVER", ""}},
                        (appdata / "run.log").string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        unsigned long id = 0;
        if (std::sscanf(test_files::readTextIfThere(profile / "tarvion.lock").c_str(), "window %lu", &id) == 1 && id != 0)
            return id;
        if (!child::running(*pid)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

TEST(ProgramWindow, HasTheProgramsClassWhateverItsFileIsCalled) {
    if (!fs::exists(kBinary)) GTEST_SKIP() << "tarvion is not built";
    PrivateXServer server;
    if (!server.start(false)) GTEST_SKIP() << "no Xvfb";
    const TempFolder temp;
    // The program's own name, an update's first session, a download the player renamed.
    for (const char* name : {"tarvion", "tarvion.new", "Tarvion-9.0.0"}) {
        SCOPED_TRACE(name);
        // A folder each: a start deletes a failed update's "tarvion.new" beside it.
        const fs::path folder = temp.at(std::string(name) + "-folder");
        fs::create_directories(folder);
        fs::copy_file(kBinary, folder / name);
        int pid = -1;
        const unsigned long window = windowOfCopyAt(folder / name, folder / "appdata", &pid);
        ASSERT_NE(window, 0u) << test_files::readText(folder / "appdata" / "run.log");
        EXPECT_EQ(xprobe::classOf(window), "tarvion/tarvion");
        EXPECT_EQ(child::terminate(pid, std::chrono::seconds(30)), 0);
    }
}

}  // namespace
