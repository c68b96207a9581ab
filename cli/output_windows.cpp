/*
 * Appends to a file on Windows: it opens with append-only access, creates the file when missing,
 * and writes the whole text in a single WriteFile call.
 */
#include "cli/output.h"

#include "cli/win32.h"

#include <windows.h>

#include <string>

namespace cli {

AppendResult appendToFile(const std::string& path, std::string_view text) {
    const HANDLE file = CreateFileW(win32::widen(path).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failing to open returns the default result: opened false and no error text.
    if (file == INVALID_HANDLE_VALUE)
        return {};
    AppendResult result{true, std::nullopt};
    DWORD written = 0;
    // A short write is reported like a failed one, with no retry.
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size())
        result.writeError = "write " + path + ": " + win32::systemMessage(GetLastError());
    CloseHandle(file);
    return result;
}

} // namespace cli
