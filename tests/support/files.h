#pragma once
// Whole-file reads and writes for the tests, and paths as UTF-8. A file that cannot be opened
// or written fails the test with the system's reason (a sharing violation under Wine, a
// running program's file on Linux) rather than reading as empty or staying as it was;
// readIfThere is for a file that may rightly be missing.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace test_files {

// Paths from and to UTF-8 text, as the platform layer takes them (std::filesystem would read
// narrow names in the ANSI code page on Windows).
inline std::filesystem::path u8path(const std::string& utf8Text) {
    return std::filesystem::path(std::u8string(utf8Text.begin(), utf8Text.end()));
}

inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Fails the test when a file could not be opened or written, naming it and the reason.
inline void failedOn(const char* what, const std::filesystem::path& path, int error) {
    ADD_FAILURE() << "could not " << what << " " << path.string() << ": " << std::strerror(error);
}

// The bytes as they are on disk.
inline std::string read(const std::filesystem::path& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failedOn("open", path, errno);
        return std::string();
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes, or "" when there is no such file (other failures to open still fail the test).
inline std::string readIfThere(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::string();
    return read(path);
}

// The bytes with zeros after them up to `size`; never cut (a program padded past a minimum
// size keeps its whole image).
inline std::string paddedTo(std::string bytes, size_t size) {
    if (bytes.size() < size) bytes.resize(size, '\0');
    return bytes;
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) failedOn("open", path, errno);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text mode: the program writes text with the platform's line ends ("\r\n" on Windows),
// which read back as "\n".
inline std::string readText(const std::filesystem::path& path) {
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        failedOn("open", path, errno);
        return std::string();
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text, or "" when there is no such file (other failures to open still fail the test).
inline std::string readTextIfThere(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::string();
    return readText(path);
}

// Replaces the file with exactly these bytes, making the folders above it first.
inline void write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        failedOn("write", path, errno);
        return;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) failedOn("write", path, errno);
}

// Waits up to `limit` for a file to appear (a child process writes it); true once it is there.
inline bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The lines of a text, without their "\n".
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace test_files
