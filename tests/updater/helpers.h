#pragma once
// Fixtures of the updater tests: private temporary folders, file locations and the loopback
// HTTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"

namespace updater_test {

namespace fs = std::filesystem;

inline std::string fileUrl(const fs::path& p) { return "file://" + fs::absolute(p).string(); }

// What another install may leave at the download's name while a new build still waits to take
// the program's name: a download of `next` cut short, the whole of it unverified, or the next
// build itself, running from there before its word.
struct OtherDownload {
    const char* name;
    std::string bytes;
    bool runs;  // a silent build runs from it
};
inline std::vector<OtherDownload> otherDownloads(const std::string& next) {
    return {
        {"a download cut short", next.substr(0, next.size() * 6 / 10), false},
        {"a whole download that did not pass verification", next, false},
        {"the next build, before its word", next, true},
    };
}

}  // namespace updater_test
