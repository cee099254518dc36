#pragma once
// Helpers of the tests that run as Windows programs under Wine: the shared temporary folders
// (named in UTF-8), whole-file reads and writes and the loopback HTTP server of
// tests/support, command lines through cmd.exe and registry imports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/text.h"
#include "tests/support/files.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace win_test {

namespace fs = std::filesystem;

using test_files::u8path;
using test_files::utf8;
using test_files::waitForFile;

// A stand-in's mark ("<program>.ran" and the like), read once the program that wrote it has
// ended ("" when none comes; its id is in "<mark>.pid"). Until then it may still hold the
// mark it has just moved into place, with delete access, which a read without delete sharing
// meets as a sharing violation; and it may still run from a file the test writes next.
inline std::string markOnceItsWriterEnded(const fs::path& mark) {
    if (!waitForFile(mark)) return std::string();
    const std::string pid = test_files::readIfThere(u8path(utf8(mark) + ".pid"));
    const DWORD id = static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10));
    if (HANDLE writer = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr) {
        EXPECT_EQ(WaitForSingleObject(writer, 60000), static_cast<DWORD>(WAIT_OBJECT_0)) << "the stand-in did not end";
        CloseHandle(writer);
    }
    return test_files::read(mark);
}

// Runs a command line through cmd.exe; true when it exited with 0.
inline bool runCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// Imports .reg text (written here in UTF-8, after the editor's header line; the file is
// UTF-16 with a byte-order mark). True when reg import took it.
inline bool importRegistry(const TempFolder& dir, const std::string& utf8Text) {
    const std::u16string units = plat::utf8ToUtf16("Windows Registry Editor Version 5.00\r\n\r\n" + utf8Text);
    std::string bytes = "\xFF\xFE";
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    dir.write("plant.reg", bytes);
    return runCommand("reg import \"" + dir.file("plant.reg") + "\" >NUL 2>&1");
}

}  // namespace win_test
