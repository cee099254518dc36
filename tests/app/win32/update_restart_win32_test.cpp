// Tarvion.exe itself as the new build of an update under Wine (the Windows stage names it in
// TARVION_WIN_EXE): it counts as installed once it is up, and only then clears the previous
// version.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/system/exe.h"
#include "platform/system/hash.h"
#include "tests/platform/win32/support.h"
#include "tests/support/scoped_env.h"
#include "updater/steps.h"
#include "updater/updater.h"

namespace {

using namespace win_test;

// The window of a Tarvion.exe that has claimed a profile, or null.
HWND tarvionWindow() {
    // Walks every top-level window of class TarvionWindow in turn, starting each search after the
    // previous match, and returns the first one that carries the TarvionProfileKey property.
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TarvionWindow", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TarvionWindow", nullptr))
        if (GetPropW(w, L"TarvionProfileKey")) return w;
    return nullptr;
}

TEST(UpdateRestartUnderWine, TheProgramItselfComesUpAndThenClearsThePreviousVersion) {
    wchar_t built[MAX_PATH] = {};
    // Runs only when the Windows stage sets TARVION_WIN_EXE; the build it names is the file the
    // loopback server hands out as the update.
    if (!GetEnvironmentVariableW(L"TARVION_WIN_EXE", built, MAX_PATH)) GTEST_SKIP() << "runs in the Windows test stage";
    LoopbackServer server;
    ASSERT_TRUE(server.ready());
    TempFolder dir;
    const fs::path exe = dir.at("Tarvion.exe");
    // The current Tarvion.exe holds only this short text, so the real build can reach that path
    // only through the update.
    const std::string oldBuild = "MZ the build that runs now";
    test_files::write(exe, oldBuild);
    const std::string payload = test_files::read(fs::path(built));
    // Stops early if the build read from TARVION_WIN_EXE is empty or truncated.
    ASSERT_GT(payload.size(), 500000u);
    server.serve("Tarvion-9.0.0.exe", payload);
    dir.write("payload", payload);
    updater::UpdateInfo info;
    info.available = true;
    info.version = "9.0.0";
    info.url = server.url("/Tarvion-9.0.0.exe");
    // The hash comes from a local copy of the same bytes, so installUpdate's check matches only
    // when the download arrives whole.
    info.sha256 = plat::sha256File(dir.file("payload"));
    const TempFolder appdata;
    appdata.write("Tarvion/settings.ini", "fullscreen=0\r\ntutorialDone=1\r\ncheckUpdates=0\r\nvolume=0\r\n");
    ScopedEnv profile("APPDATA", appdata.path());

    const updater::InstallOutcome out = updater::installUpdate(info, utf8(exe));
    ASSERT_EQ(out.state, updater::UpdateInstalled) << out.message;
    // The window must already exist when installUpdate returns, because the install counts only
    // once the new build is up.
    HWND window = tarvionWindow();
    EXPECT_NE(window, nullptr) << "installed before its window was up";
    const fs::path old = u8path(utf8(exe) + ".old");
    // Polls up to 300 times at 100 ms, about 30 seconds, for the new build to delete the .old
    // file.
    for (int i = 0; i < 300 && fs::exists(old); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(old)) << "the new build did not clear the previous version";

    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    // Opens the process only when a window was found; SYNCHRONIZE allows the wait, and the limited
    // query right allows reading the exit code.
    HANDLE running = process ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process) : nullptr;
    ASSERT_NE(running, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(running, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    // Starts at 1 so a failed GetExitCodeProcess cannot pass as exit code 0.
    DWORD code = 1;
    GetExitCodeProcess(running, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(running);
}

}  // namespace
