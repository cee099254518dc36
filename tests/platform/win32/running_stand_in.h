#pragma once
// Programs a Windows test starts and ends: any program with an optional argument, and the
// updater's stand-in build, started from the copy at `exe` and running until the object ends
// it (or a minute has passed), for tests that look for it among the running programs, however
// long the look takes on a busy machine.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/base/process.h"

class StartedProgram {
public:
    explicit StartedProgram(const std::filesystem::path& exe, const std::filesystem::path& argument = {}) {
        std::wstring line = L"\"" + exe.wstring() + L"\"";
        if (!argument.empty()) line += L" \"" + argument.wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
            id_ = pi.dwProcessId;
        }
    }
    ~StartedProgram() { end(); }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return process_ != nullptr; }
    unsigned long id() const { return id_; }
    // Kills it (as the player or a crash ends a program) and waits until it has ended.
    void end() {
        if (!process_) return;
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
        process_ = nullptr;
    }
    // Its exit code once it has ended by itself; -1 when it is still running after a minute.
    long exitCode() const {
        DWORD code = 0;
        if (!process_ || WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process_, &code))
            return -1;
        return static_cast<long>(code);
    }

private:
    HANDLE process_ = nullptr;
    unsigned long id_ = 0;
};

class RunningStandIn : public StartedProgram {
public:
    explicit RunningStandIn(const std::filesystem::path& exe) : StartedProgram(holding(exe)) {
        plat::unsetEnv("TARVION_DUMMY_HOLD_MS");
    }

private:
    // The stand-in stays for the minute it is told to hold.
    static const std::filesystem::path& holding(const std::filesystem::path& exe) {
        plat::setEnv("TARVION_DUMMY_HOLD_MS", "60000");
        return exe;
    }
};
