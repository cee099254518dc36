#pragma once
// The running executable and starting other executables.
#include <atomic>
#include <string>

namespace plat {

// The full path of the running executable; "" when it cannot be found.
std::string runningExecutablePath();

// The bytes every executable of this platform starts with ("MZ" on Windows, "\x7f" "ELF"
// on Linux).
std::string executableMagic();

// Gives a file the permissions it needs to be run (on Linux: the execute bits wherever it
// can be read). True on success; always true where files need no such mark.
bool markExecutable(const std::string& path);

// Moves an executable to another name in its folder, replacing a file there; also the
// running executable. A plain rename: the file it replaces is not kept anywhere (a replace
// that parks the old file under a temporary name would strand a running image there).
bool moveExecutable(const std::string& from, const std::string& to);

// Starts an executable with no arguments, this process's environment and current folder,
// and none of this process's open files. Does not wait for it. True when it started.
bool launchExecutable(const std::string& path);

// How a successor came out of its start (launchSuccessor).
enum class SuccessorStart {
    Started,       // it is up and has said so
    NotStarted,    // the system could not start it
    Ended,         // it ended before it said anything (a missing library, a crash, an exit, no window)
    Silent,        // it said nothing within the time and was ended
    Stopped,       // the wait was called off (the program is quitting) and it was ended
    ProfileTaken,  // it found the profile held by another copy started meanwhile, and ended
    Stuck,         // it said nothing, and it did not end within a bound once it was killed (a
                   // process stuck in the kernel, which no signal ends): it is still there
};

// The exit code of a successor that found the profile held by another copy (the starter's
// card says so rather than that the new version would not start). Not 3, which abort()
// gives on Windows.
inline constexpr int kSuccessorFoundProfileHeld = 75;

// How long launchSuccessor waits for a successor it has ended to be gone.
inline constexpr int kEndedSuccessorWaitMs = 5000;

// Starts an executable as this program's successor, as launchExecutable does, and waits up
// to waitMs for it to say that it is up (confirmSuccessorStarted in the new program), or until
// *stop is set. One that has not said so by then is ended, and on Linux so is everything
// that it started in its process group (also when it ended by itself). Until it has said so
// it lives only as long as this program does. It is told through its environment alone;
// nothing this process starts later is. Returns within waitMs and twice
// kEndedSuccessorWaitMs whatever the successor does; for Stuck, *stuckId gets its process id.
SuccessorStart launchSuccessor(const std::string& path, int waitMs, const std::atomic<bool>* stop = nullptr,
                               unsigned long* stuckId = nullptr);

// For the program itself, once at its start: reads the hand-over from this process's
// environment and removes it, so that nothing this program starts inherits it. True when
// this run is the successor of the program that started it: that one's own hand-over (or an
// older build's restart from this program's folder). An older build that wants to hear at
// once is told here. Later calls give the first call's answer.
bool takeSuccessorHandOver();

// For a successor, once it can be used (its window has shown frames, its sound is started,
// its main loop has run a while): tells the program that started it, which then quits. A
// no-op otherwise.
void confirmSuccessorStarted();

// For a successor that has said that it is up: waits up to waitMs for the program that
// started it to have ended and let go of its file, so that this program's file can take
// that one's name. True at once where a running program's file can be renamed over (Linux).
bool waitForStarterToEnd(int waitMs);

// For a successor that has said that it is up and runs from the name it was started under
// (`startedAs`, the update's download): moves this program's own file onto `to`, replacing
// the file there. Only ever this very file: one that has come to stand at `startedAs` since
// (another install's download) is never moved. True when `to` leads to this program's file
// afterwards; else false, with the system's reason in *why. Whether `to` leads there already
// is the caller's to ask (isRunningFile), before each try.
bool moveRunningFileOnto(const std::string& startedAs, const std::string& to, std::string* why);

// Whether `path` leads to this running program's own file, whatever its name.
bool isRunningFile(const std::string& path);

// For a successor that fails before it is up: lets go of the hand-over without a word, so
// that nothing it shows or starts from then on keeps it. True when this run was a successor
// that still owed its word (the program that started it then tells the player).
bool giveUpSuccessorStart();

// Deletes a program file that no running process runs from (a new build that failed and
// was left by an install that could not delete it at once); false when one still does, or
// it could not be deleted.
bool deleteProgramFileNotRunning(const std::string& path);

// How long a program's file may stay held after the program was ended: Windows keeps the
// image until the process is gone, and a crash debugger may hold it a while longer. 0 where
// a file can be renamed over at any time.
int endedProgramFileWaitMs();

}  // namespace plat
