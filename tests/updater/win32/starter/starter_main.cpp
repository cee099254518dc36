// Plays the installing copy for the tests of a new build's life beside the copy that started
// it: starts the program its argument names as its successor, as the install does, and ends
// with exit code 0 once that one has said it is up (1 when it did not). A test kills it
// during the wait to play an installing copy that is killed or crashes.
#include <cwchar>

#include "platform/base/win32/wide.h"
#include "platform/system/exe.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::string path = plat::win32::fromWide(argv[1], std::wcslen(argv[1]));
    return plat::launchSuccessor(path, 120000) == plat::SuccessorStart::Started ? 0 : 1;
}
