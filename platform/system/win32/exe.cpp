#include "platform/system/exe.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/base/win32/wide.h"

namespace plat {

std::string runningExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        // A full buffer may hold a cut name: try again with more room.
        if (n < buffer.size()) return win32::fromWide(buffer.data(), n);
        if (buffer.size() >= 32768) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string executableMagic() { return "MZ"; }

bool markExecutable(const std::string& path) {
    // Windows runs any file it can read; only a missing file or a folder is a failure.
    const DWORD attributes = GetFileAttributesW(win32::toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool moveExecutable(const std::string& from, const std::string& to) {
    return MoveFileExW(win32::toWide(from).c_str(), win32::toWide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace {

// Names the successor's hand-over: "handle:<hex>:<pid>:<hex>", an event handle it inherits and
// sets once it is up, the id of the process that started it and a handle of that process it
// inherits. Older builds' restarts set "handle:<hex>:<pid>" (no process handle), "event:<name>"
// (a named event, set as soon as it runs) or "1" (nothing to tell).
constexpr wchar_t kHandOverVariable[] = L"TARVION_PROFILE_HANDOVER";
constexpr wchar_t kEventPrefix[] = L"Local\\Tarvion-started-";

// The event a successor still owes its word on; null when none.
HANDLE pendingWord = nullptr;
// The process that started this successor (null when none), and an event set as the word
// goes: until then the successor ends with its starter.
HANDLE starterProcess = nullptr;
HANDLE wordSaid = nullptr;

// Ends this process when its starter ends before the word has gone: a new build that has
// not said it is up lives only as long as the copy that started it.
DWORD WINAPI endWithStarter(void*) {
    HANDLE both[2] = {wordSaid, starterProcess};
    if (WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) TerminateProcess(GetCurrentProcess(), 1);
    return 0;
}

void watchStarter(HANDLE starter) {
    starterProcess = starter;
    if (!starterProcess) return;
    wordSaid = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!wordSaid) return;
    if (HANDLE thread = CreateThread(nullptr, 0, endWithStarter, nullptr, 0, nullptr)) CloseHandle(thread);
}

// Starts `path` with no arguments and the given environment block (nullptr: this process's).
// It inherits the `count` handles of `inherit` alone, and no handle when there are none.
bool start(const std::string& path, wchar_t* environment, HANDLE* inherit, size_t count, PROCESS_INFORMATION* process) {
    if (path.empty()) return false;
    // The command line is the quoted path alone; CreateProcessW may write into it.
    std::wstring commandLine = L"\"" + win32::toWide(path) + L"\"";
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup.StartupInfo;
    DWORD flags = environment ? CREATE_UNICODE_ENVIRONMENT : 0;
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = nullptr;
    if (count > 0) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (size == 0 || !InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
        if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit, count * sizeof(HANDLE),
                                       nullptr, nullptr)) {
            DeleteProcThreadAttributeList(attributes);
            return false;
        }
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = attributes;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, count > 0 ? TRUE : FALSE, flags,
                                        environment, nullptr, &startup.StartupInfo, process) != 0;
    if (attributes) DeleteProcThreadAttributeList(attributes);
    return started;
}

// This process's environment block without the hand-over, with `extra` ("NAME=value") first.
std::vector<wchar_t> environmentWith(const std::wstring& extra) {
    std::vector<wchar_t> block(extra.begin(), extra.end());
    block.push_back(L'\0');
    const std::wstring skip = std::wstring(kHandOverVariable) + L"=";
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* v = strings; *v; v += std::wcslen(v) + 1)
            if (_wcsnicmp(v, skip.c_str(), skip.size()) != 0) block.insert(block.end(), v, v + std::wcslen(v) + 1);
        FreeEnvironmentStringsW(strings);
    }
    block.push_back(L'\0');
    return block;
}

}  // namespace

bool launchExecutable(const std::string& path) {
    PROCESS_INFORMATION process{};
    if (!start(path, nullptr, nullptr, 0, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

SuccessorStart launchSuccessor(const std::string& path, int waitMs, const std::atomic<bool>* stop,
                               unsigned long* stuckId) {
    // Unnamed and inherited by the successor alone: no other process can open it.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE said = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    if (!said) return SuccessorStart::NotStarted;
    // This process, for the successor to end with until its word: held from its first
    // instruction, so a starter that ends before the successor reads its hand-over counts too.
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
        CloseHandle(said);
        return SuccessorStart::NotStarted;
    }
    wchar_t value[96];
    std::swprintf(value, 96, L"handle:%llx:%lu:%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(said)), GetCurrentProcessId(),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(self)));
    std::vector<wchar_t> environment = environmentWith(std::wstring(kHandOverVariable) + L"=" + value);
    PROCESS_INFORMATION process{};
    HANDLE inherited[2] = {said, self};
    const bool started = start(path, environment.data(), inherited, 2, &process);
    CloseHandle(self);
    if (!started) {
        CloseHandle(said);
        return SuccessorStart::NotStarted;
    }
    CloseHandle(process.hThread);
    HANDLE both[2] = {said, process.hProcess};
    const ULONGLONG begun = GetTickCount64();
    const ULONGLONG limit = waitMs < 0 ? 0 : static_cast<ULONGLONG>(waitMs);
    DWORD waited = WAIT_TIMEOUT;
    bool stopped = false;
    for (;;) {
        if (stop && stop->load()) {
            stopped = true;
            break;
        }
        const ULONGLONG spent = GetTickCount64() - begun;
        if (spent >= limit) break;
        waited = WaitForMultipleObjects(2, both, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(50, limit - spent)));
        if (waited != WAIT_TIMEOUT) break;
    }
    SuccessorStart outcome = stopped ? SuccessorStart::Stopped : SuccessorStart::Silent;
    // An event set just before the end still counts: it was up.
    DWORD code = 0;
    if (waited == WAIT_OBJECT_0 || WaitForSingleObject(said, 0) == WAIT_OBJECT_0)
        outcome = SuccessorStart::Started;
    else if (waited == WAIT_OBJECT_0 + 1)
        outcome = GetExitCodeProcess(process.hProcess, &code) && code == kSuccessorFoundProfileHeld
                      ? SuccessorStart::ProfileTaken
                      : SuccessorStart::Ended;
    if (outcome == SuccessorStart::Silent || outcome == SuccessorStart::Stopped) {
        // A program that has not said so may still come up later beside the version put
        // back; its image must be gone before its file is. One stuck in the kernel ends only
        // once the kernel lets it: the install does not wait for that.
        TerminateProcess(process.hProcess, 1);
        if (WaitForSingleObject(process.hProcess, kEndedSuccessorWaitMs) == WAIT_TIMEOUT) {
            outcome = SuccessorStart::Stuck;
            if (stuckId) *stuckId = process.dwProcessId;
        }
    } else if (outcome != SuccessorStart::Started) {
        WaitForSingleObject(process.hProcess, kEndedSuccessorWaitMs);
    }
    CloseHandle(process.hProcess);
    CloseHandle(said);
    return outcome;
}

namespace {

// The id of the process that started this one; 0 when it cannot be told.
DWORD parentProcessId() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

// The folder of a path, in lower case ("" when it has none).
std::wstring folderOf(std::wstring path) {
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return std::wstring();
    path.resize(cut);
    if (!path.empty()) CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

// Whether the parent process runs a program from this program's folder: an older build of
// ours, restarting as an update (its file moved aside to ".old" by then).
bool parentRunsFromOurFolder(DWORD parent) {
    if (parent == 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent);
    if (!process) return false;
    std::vector<wchar_t> name(32768);
    DWORD size = static_cast<DWORD>(name.size());
    const bool named = QueryFullProcessImageNameW(process, 0, name.data(), &size) != 0;
    CloseHandle(process);
    if (!named) return false;
    const std::wstring ours = folderOf(win32::toWide(runningExecutablePath()));
    return !ours.empty() && folderOf(std::wstring(name.data(), size)) == ours;
}

// Whether a handle names an event that nobody has set yet, as a successor's hand-over does.
// A small handle value is valid in every new process (it names whatever the process opened
// first), so that it can be used proves nothing.
bool isUnsetEvent(HANDLE handle) {
    struct TypeName {
        USHORT length;  // in bytes
        USHORT maximumLength;
        PWSTR buffer;
    };
    using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kObjectTypeInformation = 2;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    FARPROC proc = ntdll ? GetProcAddress(ntdll, "NtQueryObject") : nullptr;
    if (!proc) return false;
    const auto query = reinterpret_cast<QueryObject>(reinterpret_cast<void*>(proc));
    alignas(8) unsigned char buffer[1024] = {};
    ULONG size = 0;
    if (query(handle, kObjectTypeInformation, buffer, sizeof buffer, &size) < 0) return false;
    const auto* name = reinterpret_cast<const TypeName*>(buffer);
    const std::wstring type = name->buffer ? std::wstring(name->buffer, name->length / sizeof(wchar_t)) : L"";
    return type == L"Event" && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
}

}  // namespace

bool takeSuccessorHandOver() {
    static const bool successor = [] {
        std::vector<wchar_t> buffer(256);
        const DWORD n = GetEnvironmentVariableW(kHandOverVariable, buffer.data(), static_cast<DWORD>(buffer.size()));
        SetEnvironmentVariableW(kHandOverVariable, nullptr);
        // Longer than any value of ours: not ours.
        if (n == 0 || n >= buffer.size()) return false;
        const std::wstring text(buffer.data(), n);
        const DWORD parent = parentProcessId();
        if (parent == 0) return false;
        if (text == L"1") return parentRunsFromOurFolder(parent);
        unsigned long long handle = 0, starterHandle = 0;
        unsigned long starter = 0;
        wchar_t end = 0;
        const bool withStarter =
            std::swscanf(text.c_str(), L"handle:%llx:%lu:%llx%lc", &handle, &starter, &starterHandle, &end) == 3;
        if (withStarter || std::swscanf(text.c_str(), L"handle:%llx:%lu%lc", &handle, &starter, &end) == 2) {
            // Only the handles of the process that started this one, and ones that are there.
            HANDLE said = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
            DWORD flags = 0;
            if (starter != parent || !said || !GetHandleInformation(said, &flags) || !isUnsetEvent(said)) return false;
            HANDLE starting = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(starterHandle));
            if (withStarter && (!starting || GetProcessId(starting) != parent)) return false;
            // Kept from what this program starts until the word is sent.
            SetHandleInformation(said, HANDLE_FLAG_INHERIT, 0);
            if (withStarter) SetHandleInformation(starting, HANDLE_FLAG_INHERIT, 0);
            pendingWord = said;
            // An older build names its process alone, which may have ended by now.
            watchStarter(withStarter ? starting : OpenProcess(SYNCHRONIZE, FALSE, parent));
            return true;
        }
        // An older build's named event carries its process id: only that process's own
        // successor may set it, and it counts the start as soon as the program runs.
        const std::wstring tag = std::wstring(L"event:") + kEventPrefix;
        unsigned long named = 0;
        if (text.compare(0, tag.size(), tag) == 0 && std::swscanf(text.c_str() + tag.size(), L"%lu-", &named) == 1 &&
            named == parent) {
            if (HANDLE said = OpenEventW(EVENT_MODIFY_STATE, FALSE, text.c_str() + 6)) {
                SetEvent(said);
                CloseHandle(said);
                return true;
            }
        }
        return false;
    }();
    return successor;
}

void confirmSuccessorStarted() {
    takeSuccessorHandOver();
    if (!pendingWord) return;
    // From its word on this is the program: it outlives the copy that started it.
    if (wordSaid) SetEvent(wordSaid);
    SetEvent(pendingWord);
    CloseHandle(pendingWord);
    pendingWord = nullptr;
}

bool giveUpSuccessorStart() {
    takeSuccessorHandOver();
    if (!pendingWord) return false;
    CloseHandle(pendingWord);
    pendingWord = nullptr;
    return true;
}

int endedProgramFileWaitMs() { return 30000; }

bool waitForStarterToEnd(int waitMs) {
    takeSuccessorHandOver();
    if (!starterProcess) return true;
    return WaitForSingleObject(starterProcess, waitMs < 0 ? 0 : static_cast<DWORD>(waitMs)) == WAIT_OBJECT_0;
}

namespace {

// A file as the system tells it apart from every other, whatever its names.
struct FileId {
    bool known = false;
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileId& o) const {
        return known && o.known && volume == o.volume && high == o.high && low == o.low;
    }
};

FileId idOf(HANDLE file) {
    FileId id;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return id;
    id.known = true;
    id.volume = info.dwVolumeSerialNumber;
    id.high = info.nFileIndexHigh;
    id.low = info.nFileIndexLow;
    return id;
}

// Opened for its attributes alone, which no other program's sharing can refuse.
FileId idAt(const std::string& path) {
    HANDLE file = CreateFileW(win32::toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileId{};
    const FileId id = idOf(file);
    CloseHandle(file);
    return id;
}

// This program's file, told apart as the process starts: a running image cannot be replaced
// at its name, so what stands there then is this program.
const FileId runningFile = idAt(runningExecutablePath());

std::string moveFailure(DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION)
        return "another program may be using it";
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : win32::fromWide(message.data(), message.size());
}

}  // namespace

bool isRunningFile(const std::string& path) { return idAt(path) == runningFile; }

bool moveRunningFileOnto(const std::string& startedAs, const std::string& to, std::string* why) {
    // Renamed through a handle of its own, once that is seen to be this very file: another
    // file that has come to stand at the name it started under is never moved.
    HANDLE file = CreateFileW(win32::toWide(startedAs).c_str(), DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (why)
            *why = error == ERROR_FILE_NOT_FOUND ? "another file took the name it was started under"
                                                 : moveFailure(error);
        return false;
    }
    if (!(idOf(file) == runningFile)) {
        CloseHandle(file);
        if (why) *why = "another file took the name it was started under";
        return false;
    }
    const std::wstring target = win32::toWide(to);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(buffer.data() + offsetof(FILE_RENAME_INFO, FileName), target.data(), rename->FileNameLength);
    const bool moved =
        SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!moved && why) *why = moveFailure(error);
    return moved;
}

bool deleteProgramFileNotRunning(const std::string& path) {
    // Windows refuses to delete the image of a running process: the refusal is the check.
    return DeleteFileW(win32::toWide(path).c_str()) != 0;
}

}  // namespace plat
