// The game scan and Arma Reforger's file on a Windows machine (a Wine prefix): the real
// registry with keys planted through "reg import", real drive paths, the process snapshot
// and folder names outside ASCII.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/catalog/catalog.h"
#include "integration/detection.h"
#include "integration/reforger.h"
#include "integration/store_sources.h"
#include "platform/base/folders.h"
#include "platform/base/paths.h"
#include "platform/base/process.h"
#include "tests/integration/test_support.h"
#include "tests/platform/win32/running_stand_in.h"
#include "tests/platform/win32/stalled_pipe.h"
#include "tests/platform/win32/support.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace win_test;

// The Uninstall key path shared by the .reg text built in SetUp and the reg delete commands in
// TearDown; the Wow6432Node view is spelled out in full where it is used.
const char* const kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Resolves a path under the source tree's tests/integration/data; the relative part goes through
// u8path, as the file's other UTF-8 names do.
fs::path fixture(const std::string& relative) {
    return fs::path(TARVION_SOURCE_DIR) / "tests" / "integration" / "data" / u8path(relative);
}

// Backslashes doubled, as Steam and .reg files write them.
std::string escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        // Each backslash is written twice, so C:\a becomes C:\\a; every other byte, the UTF-8 of
        // names outside ASCII included, passes through unchanged.
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One .reg section: the key in brackets, then DisplayName and Publisher, CRLF line ends and a
// blank line, so sections can simply be concatenated. Values go in unescaped, so no name passed
// here may hold a quote or a backslash.
std::string uninstallEntry(const char* hive, const char* key, const char* display, const char* publisher) {
    return "[" + std::string(hive) + "\\" + kUninstall + "\\" + key + "]\r\n\"DisplayName\"=\"" + display +
           "\"\r\n\"Publisher\"=\"" + publisher + "\"\r\n\r\n";
}

// A Steam folder outside ASCII named in the registry with forward slashes, a second
// library named in libraryfolders.vdf, the fixture's Epic and Riot records under a
// ProgramData of its own, and uninstall entries in all three views.
class MachineScan : public ::testing::Test {
protected:
    void SetUp() override {
        // The literal is split after the hex escape because a following "a" would otherwise be
        // read as part of it; the folder name holds two UTF-8 bytes outside ASCII.
        const fs::path steam = dir.at("St\xC3\xA9" "am");
        fs::copy(fixture("stores/drive_c/Program Files (x86)/Steam"), steam, fs::copy_options::recursive);
        const fs::path second = dir.at("Library Two");
        fs::copy(fixture("stores/drive_e/Games/Steam"), second, fs::copy_options::recursive);
        // SteamPath gets forward slashes, so the scan has to take them in place of backslashes;
        // the vdf below gets the backslashed form, doubled.
        std::string forward = utf8(steam);
        for (char& c : forward)
            if (c == '\\') c = '/';
        // Library 0 is the Steam folder itself and library 1 the second copied folder, so both are
        // found only through this file.
        test_files::write(steam / "steamapps" / "libraryfolders.vdf",
                 "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + escaped(utf8(steam)) +
                     "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + escaped(utf8(second)) + "\"\n\t}\n}\n");
        fs::copy(fixture("stores/drive_c/programdata"), dir.at("ProgramData"), fs::copy_options::recursive);
        // Held in programData_, declared after dir, so the variable is restored before the folder
        // it names is removed.
        programData_ = std::make_unique<ScopedEnv>("ProgramData", dir.file("ProgramData"));

        std::string reg = "[HKEY_CURRENT_USER\\Software\\Valve\\Steam]\r\n\"SteamPath\"=\"" + forward + "\"\r\n\r\n";
        reg += uninstallEntry("HKEY_LOCAL_MACHINE", "Steam App 730", "Counter-Strike 2", "Valve");
        reg += uninstallEntry("HKEY_LOCAL_MACHINE", "TarvionTest COD", "Call of Duty", "Activision Publishing, Inc.");
        // Tarkov also goes into the Wow6432Node view under the same key name; the expected list
        // holds it once, so the scan must fold the two entries into one.
        reg += uninstallEntry("HKEY_LOCAL_MACHINE", "TarvionTest EFT", "Escape from Tarkov", "Battlestate Games");
        reg += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarvionTest "
               "EFT]\r\n\"DisplayName\"=\"Escape from Tarkov\"\r\n\r\n";
        reg += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarvionTest "
               "Apex]\r\n\"DisplayName\"=\"Apex Legends\"\r\n\"Publisher\"=\"Respawn\"\r\n\r\n";
        // Squad sits in HKCU, the third view, and is expected with the source "Installed".
        reg += uninstallEntry("HKEY_CURRENT_USER", "TarvionTest Squad", "Squad", "Offworld Industries");
        ASSERT_TRUE(importRegistry(dir, reg));
    }
    void TearDown() override {
        // The real registry outlives the test, so every key SetUp imported is deleted again,
        // output discarded and failures ignored; this list must follow SetUp's keys.
        runCommand("reg delete \"HKCU\\Software\\Valve\" /f >NUL 2>&1");
        for (const char* key : {"Steam App 730", "TarvionTest COD", "TarvionTest EFT"})
            runCommand("reg delete \"HKLM\\" + std::string(kUninstall) + "\\" + key + "\" /f >NUL 2>&1");
        for (const char* key : {"TarvionTest EFT", "TarvionTest Apex"})
            runCommand("reg delete \"HKLM\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                       std::string(key) + "\" /f >NUL 2>&1");
        runCommand("reg delete \"HKCU\\" + std::string(kUninstall) + "\\TarvionTest Squad\" /f >NUL 2>&1");
    }

    TempFolder dir;
    std::unique_ptr<ScopedEnv> programData_;
};

TEST_F(MachineScan, TheStoresOfThisMachineGiveTheExactList) {
    struct Expected {
        const char* name;
        const char* source;
        int32_t gameIndex;
    };
    // The list is compared index by index: games with a catalog index first, then the rest in name
    // order. The quote and backslash in two names check that vdf escapes come out decoded.
    const Expected want[] = {
        {"Counter-Strike 2", "Steam", gameIndexById("cs2")},
        {"VALORANT", "Riot", gameIndexById("valorant")},
        {"Apex Legends", "EA app", gameIndexById("apex")},
        {"Fortnite", "Epic Games", gameIndexById("fortnite")},
        {"Call of Duty (MW / BO6 / Warzone)", "Steam", gameIndexById("cod")},
        {"Arma Reforger", "Steam", gameIndexById("reforger")},
        {"Arma 3", "Steam", -1},
        {"DayZ", "Steam", -1},
        {"DayZ Experimental", "Steam", -1},
        {"Diabotical", "Epic Games", -1},
        {"Escape from Tarkov", "Installed", -1},
        {"Hunt: Showdown \"1896\"", "Steam", -1},
        {"Marvel Rivals", "Steam", -1},
        {"PUBG: BATTLEGROUNDS", "Epic Games", -1},
        {"Rainbow Six\\", "Epic Games", -1},
        {"Rust", "Steam", -1},
        {"Splitgate", "Epic Games", -1},
        {"Squad", "Installed", -1},
    };
    const std::vector<DetectedGame> list = detectInstalledGames(machineScanInputs());
    // Asserted first, so the loop below never reads past the end of want.
    ASSERT_EQ(list.size(), std::size(want));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, want[i].name) << i;
        EXPECT_EQ(list[i].source, want[i].source) << i << " " << want[i].name;
        EXPECT_EQ(list[i].gameIndex, want[i].gameIndex) << i << " " << want[i].name;
    }
}

TEST_F(MachineScan, RiotByTheGameFolderOnDriveC) {
    const fs::path folder = "C:\\Riot Games\\VALORANT";
    TempFolder empty;
    // ProgramData now names an empty folder, so the fixture's Riot records cannot be found and
    // only the folder on C: can.
    ScopedEnv noRecords("ProgramData", empty.path());
    std::vector<DetectedGame> list;
    scanRiot(list, machineScanInputs());
    EXPECT_TRUE(list.empty()) << "drives D: and E: are missing, which is no error";
    fs::create_directories(folder);
    // The list is not cleared between scans, so a size of 1 shows that the second scan added
    // exactly one game.
    scanRiot(list, machineScanInputs());
    // Removed before the assertions, so a failing one still leaves drive C: as it was.
    fs::remove_all("C:\\Riot Games");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "VALORANT");
}

// A Steam folder in the registry that names a named pipe whose server never writes: the
// scan reads only files on a disk, so it ends at once instead of leaving the scan thread
// (and with it the program's exit) waiting in a read.
TEST_F(MachineScan, ASteamPathNamingAPipeEndsTheScanAtOnce) {
    // The process id in the name keeps concurrent runs apart.
    const std::string pipe = "\\\\.\\pipe\\tarvion-steam-" + std::to_string(GetCurrentProcessId());
    const std::string vdf = pipe + "\\steamapps\\libraryfolders.vdf";
    // The server listens at the very name the scan would open for the vdf beneath the SteamPath;
    // the name is ASCII, so widening it byte by byte is enough.
    pipe_test::StalledPipe server(std::wstring(vdf.begin(), vdf.end()));
    ASSERT_TRUE(server.ok());
    // Replaces the SteamPath planted in SetUp; TearDown deletes it with the rest of the Valve key.
    ASSERT_TRUE(importRegistry(dir, "[HKEY_CURRENT_USER\\Software\\Valve\\Steam]\r\n\"SteamPath\"=\"" + escaped(pipe) +
                                        "\"\r\n\r\n"));
    std::vector<DetectedGame> list;
    ASSERT_TRUE(
        pipe_test::finishesWithin(std::chrono::seconds(30), server, [&] { scanSteam(list, machineScanInputs()); }))
        << "the scan blocked reading the pipe";
    EXPECT_TRUE(list.empty());
}

// Arma Reforger's profile under a Documents folder whose name holds characters outside
// ASCII (and outside most ANSI code pages).
class ReforgerFile : public ::testing::Test {
protected:
    // The user suffix picks the profile folder, so two profiles can sit side by side under the
    // same Documents folder.
    fs::path profile(const std::string& user) const {
        return dir.at("Dokumenty \xC5\x81\xC3\xB3\xC5\xBA") / "My Games" / "ArmaReforger" / "profile" / ".save" /
               ("app1874880_user" + user) / "settings" / "ReforgerGameSettings.conf";
    }
    // Passed to locateReforgerSettings in place of the shell's Documents folder.
    std::string documents() const { return dir.file("Dokumenty \xC5\x81\xC3\xB3\xC5\xBA"); }
    TempFolder dir;
};

TEST_F(ReforgerFile, NewestProfileReadAndRewrittenInPlace) {
    test_files::write(profile("1111"), "m_fMouseSensitivity 0.3\r\n");
    test_files::write(profile("2222"), "x 1\r\nm_fMouseSensitivity 0.75\r\nm_fFirstPersonFOV 74\r\n");
    // Profile 1111 is made an hour older, so the newest file is 2222 whatever order the writes
    // happened in.
    fs::last_write_time(profile("1111"), fs::last_write_time(profile("2222")) - std::chrono::hours(1));
    const ReforgerSettings s = locateReforgerSettings(documents());
    ASSERT_TRUE(s.found);
    EXPECT_EQ(s.path, utf8(profile("2222")));
    EXPECT_DOUBLE_EQ(s.mouseSensitivity, 0.75);
    EXPECT_DOUBLE_EQ(s.firstPersonFov, 74);

    std::string message;
    ASSERT_TRUE(writeReforgerSens(s.path, 0.8, message)) << message;
    // Only the sensitivity value changes; the other lines and their CRLF ends stay as they were.
    EXPECT_EQ(test_files::read(profile("2222")), "x 1\r\nm_fMouseSensitivity 0.8\r\nm_fFirstPersonFOV 74\r\n");
    EXPECT_EQ(test_files::read(u8path(s.path + ".tarvion-backup")), "x 1\r\nm_fMouseSensitivity 0.75\r\nm_fFirstPersonFOV 74\r\n");
    EXPECT_FALSE(fs::exists(u8path(s.path + ".tarvion-tmp")));
    ASSERT_TRUE(writeReforgerSens(s.path, 1.2, message)) << message;
    // A second write leaves the first backup alone: it still holds 0.75, not the 0.8 that stood
    // before this write.
    EXPECT_EQ(test_files::read(u8path(s.path + ".tarvion-backup")), "x 1\r\nm_fMouseSensitivity 0.75\r\nm_fFirstPersonFOV 74\r\n");
    EXPECT_NE(test_files::read(profile("2222")).find("m_fMouseSensitivity 1.2\r\n"), std::string::npos);
}

TEST_F(ReforgerFile, TheRunningGameBlocksTheWriteItsServerDoesNot) {
    test_files::write(profile("1"), "m_fMouseSensitivity 0.5\r\n");
    ReforgerHost host;
    host.documentsKnown = true;
    host.documents = documents();
    // The server's name comes first and must not block the write; the Steam game's name must.
    for (const char* exeName : {"ArmaReforgerServer.exe", "ArmaReforgerSteam.exe"}) {
        const fs::path exe = dir.at("bin") / exeName;
        fs::create_directories(exe.parent_path());
        fs::copy_file(UPDATER_DUMMY_EXE, exe, fs::copy_options::overwrite_existing);
        const RunningStandIn standIn(exe);
        ASSERT_TRUE(standIn.started());
        ASSERT_TRUE(waitForFile(u8path(utf8(exe) + ".ran")));
        const bool game = std::string(exeName) == "ArmaReforgerSteam.exe";
        EXPECT_EQ(isReforgerRunning(), game) << exeName;
        // The host is given the same snapshot that applyReforgerSens checks.
        host.processesKnown = plat::runningProcessNames(host.processNames);
        std::string message;
        EXPECT_EQ(applyReforgerSens(0.6, message, host), !game) << message;
        if (game) {
            EXPECT_EQ(message, "Close Arma Reforger first - it rewrites its settings file when it exits.");
        }
    }
}

TEST_F(ReforgerFile, TheShellsDocumentsFolder) {
    std::string documents;
    ASSERT_TRUE(plat::documentsFolder(documents));
    const fs::path file = u8path(documents) / "My Games" / "ArmaReforger" / "profile" / ".save" /
                          "app1874880_user9" / "settings" / "ReforgerGameSettings.conf";
    test_files::write(file, "m_fMouseSensitivity 0.42\n");
    const ReforgerSettings s = locateReforgerSettings();
    // Removed before the assertions, so the real Documents folder is cleaned up even when one of
    // them fails.
    fs::remove_all(u8path(documents) / "My Games" / "ArmaReforger");
    ASSERT_TRUE(s.found);
    EXPECT_DOUBLE_EQ(s.mouseSensitivity, 0.42);
    EXPECT_EQ(s.path, utf8(file));
}

}  // namespace
