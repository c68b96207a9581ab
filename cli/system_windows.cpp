#include "cli/system.h"
#include "cli/win32.h"
#include "cli/windows_command_line.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <iterator>
#include <stdio.h>
#include <windows.h>

namespace cli {

namespace win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemMessage(unsigned long code) {
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    wchar_t buf[512];
    DWORD n = ::FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                               buf, static_cast<DWORD>(std::size(buf)), nullptr);
    if (n == 0)
        n = ::FormatMessageW(flags, nullptr, code, 0, buf, static_cast<DWORD>(std::size(buf)),
                             nullptr);
    while (n > 0 && (buf[n - 1] == L'\r' || buf[n - 1] == L'\n' || buf[n - 1] == L' '))
        --n;
    if (n == 0)
        return "Winapi error #" + std::to_string(code);
    return narrow(std::wstring_view(buf, n));
}

} // namespace win32

namespace {
std::vector<std::string> arguments;
}

void startProcess(int, char**) {
    // The CRT's argv is in the ANSI code page, which cannot hold every name; the UTF-16
    // command line can. Split here rather than by the shell library, whose loading (with the
    // windowing libraries behind it) would cost every start.
    std::vector<std::string> all = windows::splitCommandLine(win32::narrow(::GetCommandLineW()));
    if (!all.empty())
        arguments.assign(std::make_move_iterator(all.begin() + 1),
                         std::make_move_iterator(all.end()));
    // Anything that still writes through the CRT keeps its "\n" line ends.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

const std::vector<std::string>& processArguments() {
    return arguments;
}

std::optional<std::string> write(Stream stream, std::span<const std::string_view> pieces) {
    // One message, one WriteFile: gather the pieces first.
    std::string text;
    if (pieces.size() == 1) {
        text.assign(pieces[0]);
    } else {
        std::size_t total = 0;
        for (std::string_view p : pieces)
            total += p.size();
        text.reserve(total);
        for (std::string_view p : pieces)
            text += p;
    }
    const char* name = stream == Stream::out ? "write /dev/stdout: " : "write /dev/stderr: ";
    HANDLE handle = ::GetStdHandle(stream == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return name + win32::systemMessage(ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    while (done < text.size()) {
        // WriteFile takes at most 4 GiB at once; consoles take less, so go in modest steps.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, text.data() + done, chunk, &written, nullptr))
            return name + win32::systemMessage(::GetLastError());
        done += written;
    }
    return std::nullopt;
}

std::optional<std::string> getEnv(const std::string& name) {
    const std::wstring wname = win32::widen(name);
    wchar_t small[256];
    ::SetLastError(ERROR_SUCCESS);
    DWORD n = ::GetEnvironmentVariableW(wname.c_str(), small, static_cast<DWORD>(std::size(small)));
    if (n == 0)
        // A set but empty variable also gives 0, with no error.
        return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                          : std::optional<std::string>("");
    if (n < std::size(small))
        return win32::narrow(std::wstring_view(small, n));
    // Too small: n is the size needed, terminator included. The value may change meanwhile.
    std::wstring value;
    for (;;) {
        value.resize(n);
        const DWORD got = ::GetEnvironmentVariableW(wname.c_str(), value.data(), n);
        if (got == 0)
            return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                              : std::optional<std::string>("");
        if (got < n) {
            value.resize(got);
            return win32::narrow(value);
        }
        n = got;
    }
}

void exitProcess(int status) {
    std::exit(status);
}

} // namespace cli
