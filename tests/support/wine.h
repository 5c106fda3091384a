// Whether the tests run under Wine rather than Windows: for the few behaviours where Wine differs.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace mde::test {

// Wine's ntdll exports wine_get_version; Windows' does not.
inline bool running_under_wine() {
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

}  // namespace mde::test
