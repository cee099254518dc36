/*
 * Starts and controls the processes a test runs, using POSIX calls: start forks and execs,
 * waitForExit polls waitpid until a deadline, and the other calls send signals. Once a child is
 * reaped by any of these calls, its status cannot be read again.
 */
#include "tests/platform/system/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace child {

int start(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& env, const std::string& log) {
    const pid_t pid = fork();
    // The parent returns the child's id, or -1 when fork fails; only the child goes on past here.
    if (pid != 0) return pid;
    for (const auto& [name, value] : env) {
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    // 126 when the log cannot be opened and 127 when execv fails; _exit skips the stdio flushing
    // and exit handlers copied from the test process.
    if (!freopen(log.c_str(), "a", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

int waitForExit(int pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Polled every 20 ms; a child ended by a signal gives -2.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid);
    return -1;
}

bool running(int pid) { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

int terminate(int pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return -1;
    ::kill(pid, SIGTERM);
    return waitForExit(pid, limit);
}

void kill(int pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    // The child is reaped, so no zombie is left behind.
    waitpid(pid, nullptr, 0);
}

void pause(int pid) {
    if (pid > 0) ::kill(pid, SIGSTOP);
}

void resume(int pid) {
    if (pid > 0) ::kill(pid, SIGCONT);
}

int self() { return static_cast<int>(getpid()); }

}  // namespace child
