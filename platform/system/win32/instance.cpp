// A named mutex per profile folder, owned by the main thread of the copy that claimed it;
// its window carries the folder's key as a window property, so a later start finds it.
#include "platform/system/instance.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/win32/wide.h"
#include "platform/system/exe.h"

namespace plat {

namespace {

constexpr wchar_t kClassName[] = L"TarvionWindow";
constexpr wchar_t kKeyProperty[] = L"TarvionProfileKey";
// How long the holder's successor (the update's restart) waits for it to quit.
constexpr DWORD kHandOverWaitMs = 10000;

HANDLE heldMutex = nullptr;
ULONG_PTR heldKey = 0;
HWND publishedWindow = nullptr;
// A small shared record of the holder's process id, for later starts to name it (a mutex does
// not tell its owner).
HANDLE holderRecord = nullptr;

// FNV-1a over the path in lower case, never 0 (a window property of 0 is no property).
ULONG_PTR folderKey(const std::string& folder) {
    std::wstring path = win32::toWide(folder);
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (!path.empty()) CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : path) {
        hash ^= static_cast<uint16_t>(c == L'/' ? L'\\' : c);
        hash *= 1099511628211ull;
    }
    return static_cast<ULONG_PTR>(hash | 1);
}

std::wstring mutexName(ULONG_PTR key) {
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\Tarvion-profile-%016llx", static_cast<unsigned long long>(key));
    return name;
}

std::wstring recordName(ULONG_PTR key) { return mutexName(key) + L"-holder"; }

void recordHolder(ULONG_PTR key) {
    holderRecord = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                      recordName(key).c_str());
    if (!holderRecord) return;
    if (void* view = MapViewOfFile(holderRecord, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
        *static_cast<volatile DWORD*>(view) = GetCurrentProcessId();
        UnmapViewOfFile(view);
    }
}

DWORD recordedHolder(ULONG_PTR key) {
    HANDLE record = OpenFileMappingW(FILE_MAP_READ, FALSE, recordName(key).c_str());
    if (!record) return 0;
    DWORD pid = 0;
    if (const void* view = MapViewOfFile(record, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
        pid = *static_cast<const volatile DWORD*>(view);
        UnmapViewOfFile(view);
    }
    CloseHandle(record);
    return pid;
}

// The window a holder of the folder has published; null when none.
HWND holderWindow(ULONG_PTR key) {
    for (HWND window = FindWindowExW(nullptr, nullptr, kClassName, nullptr); window;
         window = FindWindowExW(nullptr, window, kClassName, nullptr))
        if (reinterpret_cast<ULONG_PTR>(GetPropW(window, kKeyProperty)) == key) return window;
    return nullptr;
}

// Whether the window's thread takes messages: a program that hangs or is stuck in the kernel
// keeps its window but answers nothing.
bool answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                               static_cast<UINT>(kHolderAnswerWaitMs), &result) != 0;
}


// Claims the folder, waiting up to waitMs for another holder to let go of it.
FolderClaim claimWaiting(const std::string& folder, DWORD waitMs) {
    if (heldMutex) return FolderClaim::Claimed;
    const ULONG_PTR key = folderKey(folder);
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName(key).c_str());
    if (!mutex) return FolderClaim::Unavailable;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Not ours: another copy made it. An abandoned mutex (the holder has ended) is ours
        // as well.
        const DWORD waited = WaitForSingleObject(mutex, waitMs);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            CloseHandle(mutex);
            return FolderClaim::HeldElsewhere;
        }
    }
    heldMutex = mutex;
    heldKey = key;
    recordHolder(key);
    return FolderClaim::Claimed;
}

}  // namespace

FolderClaim claimProfileFolder(const std::string& folder) {
    // The successor of a quitting holder waits for it.
    const bool handOver = takeSuccessorHandOver();
    return claimWaiting(folder, handOver ? kHandOverWaitMs : 0);
}

FolderClaim takeBackProfileFolder(const std::string& folder, int waitMs) {
    return claimWaiting(folder, waitMs > 0 ? static_cast<DWORD>(waitMs) : 0);
}

void publishProfileWindow(void* window) {
    if (!heldMutex || !window) return;
    publishedWindow = static_cast<HWND>(window);
    SetPropW(publishedWindow, kKeyProperty, reinterpret_cast<HANDLE>(heldKey));
}

bool raiseProfileHolder(const std::string& folder) {
    HWND window = holderWindow(folderKey(folder));
    if (!window || !answers(window)) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    // A program the player has just started may hand the foreground on.
    SetForegroundWindow(window);
    return true;
}

ProfileHolder findProfileHolder(const std::string& folder) {
    const ULONG_PTR key = folderKey(folder);
    ProfileHolder holder;
    holder.process = recordedHolder(key);
    if (HWND window = holderWindow(key)) {
        holder.window = true;
        holder.answers = answers(window);
        if (holder.process == 0) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            holder.process = owner;
        }
    }
    return holder;
}

void releaseProfileFolder() {
    if (!heldMutex) return;
    if (publishedWindow && IsWindow(publishedWindow)) RemovePropW(publishedWindow, kKeyProperty);
    publishedWindow = nullptr;
    if (holderRecord) CloseHandle(holderRecord);
    holderRecord = nullptr;
    ReleaseMutex(heldMutex);
    CloseHandle(heldMutex);
    heldMutex = nullptr;
    heldKey = 0;
}

}  // namespace plat
