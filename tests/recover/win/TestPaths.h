// Files of the Windows tests: the build directory holds the test program, the stand-in fastboot
// and the recovery program side by side.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

// The directory of the running test program, with a trailing backslash.
inline std::wstring ProgramDirectory() {
    std::vector<wchar_t> path(32768);
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return std::wstring();
    std::wstring directory(path.data(), length);
    std::size_t slash = directory.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : directory.substr(0, slash + 1);
}

}  // namespace wintest
