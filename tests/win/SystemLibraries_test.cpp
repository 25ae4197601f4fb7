// Libraries loaded at their first use: found in the system folder, and a clear error when they are not.
#include "platform/win32/SystemLibraries.h"

#include <windows.h>

#include <commdlg.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tolmarin::win32 {
namespace {

TEST(SystemLibrariesTest, FindsAFunctionOnceLoadedAndNamesWhatIsMissing) {
    // The lookup loads comdlg32.dll on demand and gives the export typed as GetOpenFileNameA's
    // pointer, so the next line can check the module is now in the process.
    const auto open = systemFunction<decltype(GetOpenFileNameA)>(L"comdlg32.dll", "GetOpenFileNameA");
    ASSERT_NE(open, nullptr);
    EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr);
    EXPECT_EQ(systemFunction<decltype(GetOpenFileNameA)>(L"comdlg32.dll", "GetOpenFileNameA"), open);

    // Two failing cases: an export absent from a library that exists, and a library that cannot be
    // found at all.
    for (const auto& [module, name] : {std::pair{L"comdlg32.dll", "NoSuchFunction"},
                                       std::pair{L"no-such-library.dll", "GetOpenFileNameA"}}) {
        try {
            systemProc(module, name);
            ADD_FAILURE() << name << " was found";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // Either failure must name the function asked for and a DLL.
            EXPECT_NE(message.find(name), std::string::npos) << message;
            EXPECT_NE(message.find(".dll"), std::string::npos) << message;
        }
    }
}

} // namespace
} // namespace tolmarin::win32
