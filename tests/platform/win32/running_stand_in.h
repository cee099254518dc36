#pragma once
// The updater's stand-in build, started from the copy at `exe` and running until the object
// ends it (or a minute has passed): for tests that look for it among the running programs,
// however long the look takes on a busy machine.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/base/process.h"

class RunningStandIn {
public:
    explicit RunningStandIn(const std::filesystem::path& exe) {
        plat::setEnv("TARVION_DUMMY_HOLD_MS", "60000");
        std::wstring line = L"\"" + exe.wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
        }
        plat::unsetEnv("TARVION_DUMMY_HOLD_MS");
    }
    ~RunningStandIn() { end(); }
    RunningStandIn(const RunningStandIn&) = delete;
    RunningStandIn& operator=(const RunningStandIn&) = delete;

    bool started() const { return process_ != nullptr; }
    // Ends it and waits until it has ended.
    void end() {
        if (!process_) return;
        TerminateProcess(process_, 0);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
        process_ = nullptr;
    }

private:
    HANDLE process_ = nullptr;
};
