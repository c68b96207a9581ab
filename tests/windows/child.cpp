// A small program the Windows tests run in place of git, curl and bash (wine cannot start the
// real ones from a Windows program). What it does depends on the name it is started under
// (argv[0]) and on its first argument:
//   curl ... --output FILE ...   writes the installer text below to FILE
//   bash FILE                    prints FILE's text; exits with ZARN_TEST_BASH_EXIT if set
//   interleave                   "a" on stdout, "b" on stderr, "c" on stdout
//   exit N                       exits with N (decimal or 0x...)
//   crash                        dies of an access violation
//   stdin                        reads standard input and says "eof" when it ends at once
//   background                   leaves a process behind that writes "late" after a while
//   parent                       prints the name of its parent process's executable
//   desktop NAME                 runs the desktop-start check as if NAME were the parent
//   spawn PROGRAM ARGS...        runs PROGRAM with ARGS, and exits with its exit code
//   env NAME                     prints the variable's value, or "<unset>"
//   anything else                prints each argument as "<arg>" on its own line
#include "cli/desktop.h"
#include "cli/system.h"
#include "cli/win32.h"
#include "cli/windows_command_line.h"

#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using cli::win32::narrow;
using cli::win32::widen;

const char installerText[] = ZARN_TEST_INSTALLER_LINE "\n";

void out(const std::string& text) {
    cli::write(cli::Stream::out, text);
}

std::string readAll(const std::string& path) {
    HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0)
        text.append(buf, n);
    ::CloseHandle(file);
    return text;
}

// Starts the program with this process's standard handles; returns its exit code.
DWORD runInherited(const std::vector<std::string>& argv, bool wait) {
    std::vector<std::string> args(argv.begin() + 1, argv.end());
    std::wstring line = widen(cli::windows::commandLine(argv[0], args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(widen(argv[0]).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &info)) {
        out("cannot start " + argv[0] + "\n");
        return 255;
    }
    DWORD code = 0;
    if (wait) {
        ::WaitForSingleObject(info.hProcess, INFINITE);
        ::GetExitCodeProcess(info.hProcess, &code);
    }
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    return code;
}

std::string selfPath() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    return narrow(std::wstring_view(buf, n));
}

} // namespace

int wmain(int argc, wchar_t** wargv) {
    cli::startProcess(0, nullptr);
    std::vector<std::string> argv;
    for (int i = 0; i < argc; ++i)
        argv.push_back(narrow(wargv[i]));
    const std::string self = argv[0];
    const std::string mode = argc > 1 ? argv[1] : "";

    if (self == "curl") {
        for (int i = 1; i + 1 < argc; ++i)
            if (argv[i] == "--output") {
                HANDLE file = ::CreateFileW(widen(argv[i + 1]).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, 0, nullptr);
                DWORD n = 0;
                ::WriteFile(file, installerText, sizeof installerText - 1, &n, nullptr);
                ::CloseHandle(file);
            }
        out("downloaded\n");
        return 0;
    }
    if (self == "bash") {
        out(readAll(mode));
        const std::optional<std::string> code = cli::getEnv("ZARN_TEST_BASH_EXIT");
        return code ? std::stoi(*code) : 0;
    }
    if (mode == "interleave") {
        out("a");
        cli::write(cli::Stream::err, "b");
        out("c");
        return 0;
    }
    if (mode == "exit" && argc > 2)
        ::ExitProcess(static_cast<UINT>(std::stoul(argv[2], nullptr, 0)));
    if (mode == "crash") {
        // No error dialog and no debugger (wine would start one, and it would inherit the
        // output pipe): the process just ends with the exception's code as its exit code.
        ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        ::SetUnhandledExceptionFilter(
            [](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
        *static_cast<volatile int*>(nullptr) = 1;
        return 0;
    }
    if (mode == "stdin") {
        char c;
        DWORD n = 0;
        const BOOL ok = ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr);
        out(!ok || n == 0 ? "eof\n" : "read a byte\n");
        return 0;
    }
    if (mode == "background") {
        runInherited({selfPath(), "late"}, false);
        out("left\n");
        return 0;
    }
    if (mode == "late") {
        ::Sleep(300);
        out("late\n");
        return 0;
    }
    if (mode == "parent") {
        out(cli::parentProcessName().value_or("<none>") + "\n");
        return 0;
    }
    if (mode == "desktop" && argc > 2) {
        cli::desktopStartCheck(argv[2]);
        out("went on\n");
        return 0;
    }
    if (mode == "spawn" && argc > 2)
        return static_cast<int>(runInherited({argv.begin() + 2, argv.end()}, true));
    if (mode == "env" && argc > 2) {
        out(cli::getEnv(argv[2]).value_or("<unset>") + "\n");
        return 0;
    }
    for (int i = 1; i < argc; ++i)
        out("<" + argv[i] + ">\n");
    return 0;
}
