/*
 * Helpers that the Windows tests share. start() runs a program with a command line built by the
 * same quoting the runner uses, a changed copy of this process's environment, NUL as input, and
 * each output stream on its own pipe. TempDir, EnvScope, CurrentDirectory and CaptureStdout each
 * change something in a constructor and undo it in the destructor, so their lifetimes must follow
 * the test's scope. Strings stay UTF-8 everywhere and are widened only at each Win32 call. Win32
 * failures go through check(), which throws std::runtime_error carrying the system message.
 */
#include "tests/windows/support.h"

#include "cli/windows_command_line.h"

#include "cli/win32.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <windows.h>

namespace zarn::wintest {
namespace {

using cli::win32::narrow;
using cli::win32::widen;

// check reads GetLastError, so it must run right after the failing call, before anything else can
// change the last error.
void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string(what) + ": " +
                                 cli::win32::systemMessage(::GetLastError()));
}

// Takes the name up to the first '=' searched from index 1, so a leading '=' stays part of the
// name: "=C:=C:\w" gives "=c:". Only ASCII letters are lowered, and an entry without '=' is taken
// whole.
std::string lowerName(std::string_view entry) {
    std::string name(entry.substr(0, entry.find('=', 1)));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Copies this process's environment, then for each change drops every entry with that name,
// ignoring case, and appends name=value if a value is given. Each entry ends with one NUL, and one
// more NUL closes the block.
std::wstring environmentBlock(const EnvChanges& changes) {
    std::vector<std::string> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    // The block is a run of NUL-terminated strings ending with an empty one, so stepping past each
    // string's NUL stops on that empty string.
    for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1)
        entries.push_back(narrow(p));
    ::FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : changes) {
        std::erase_if(entries,
                      [&](const std::string& e) { return lowerName(e) == lowerName(name); });
        if (value)
            entries.push_back(name + "=" + *value);
    }
    std::wstring out;
    for (const std::string& e : entries) {
        out += widen(e);
        out += L'\0';
    }
    out += L'\0';
    return out;
}

// ReadFile fails once every write end of the pipe is closed, which ends the loop. This is why
// start() closes its own copies of the write ends before draining.
void drain(HANDLE pipe, std::string& into) {
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(pipe, buf, sizeof buf, &n, nullptr))
        into.append(buf, n);
}

// A counter shared by the whole process, so TempDir names within one run differ. It is atomic so
// threads can use it.
std::atomic<unsigned> tempCounter{0};

} // namespace

// GetModuleFileNameW with no module gives the running executable's path, and everything from the
// last separator on is cut off.
std::string binaryDir() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::string path = narrow(std::wstring_view(buf, n));
    return path.substr(0, path.find_last_of("\\/"));
}

std::string childPath() {
    return binaryDir() + "\\zarn_test_child.exe";
}

Result start(const std::string& program, const std::vector<std::string>& args,
             const EnvChanges& env, const std::string& cwd) {
    // This makes the pipe handles and NUL inheritable so the child can use them as its standard
    // handles. The read ends are then taken out of inheritance, so the child does not hold them
    // too.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    check(::CreatePipe(&outRead, &outWrite, &inheritable, 0), "CreatePipe");
    check(::CreatePipe(&errRead, &errWrite, &inheritable, 0), "CreatePipe");
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    // The child's input is NUL, so any read from standard input gets end of file at once.
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    // The program path also goes in as argv[0], quoted by the same rule as the arguments.
    std::wstring line = widen(cli::windows::commandLine(program, args));
    std::wstring block = environmentBlock(env);
    std::wstring dir = widen(cwd);
    PROCESS_INFORMATION info{};
    // CREATE_UNICODE_ENVIRONMENT is needed because the block is wide. An empty cwd passes nullptr,
    // so the child starts in this process's current directory.
    const BOOL ok = ::CreateProcessW(widen(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                     CREATE_UNICODE_ENVIRONMENT, block.data(),
                                     cwd.empty() ? nullptr : dir.c_str(), &startup, &info);
    // Saved before CloseHandle can change the last error, and put back below so check() reports
    // the real start failure.
    const DWORD startError = ::GetLastError();
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    ::CloseHandle(nul);
    Result result;
    if (!ok) {
        ::CloseHandle(outRead);
        ::CloseHandle(errRead);
        ::SetLastError(startError);
        check(false, ("CreateProcessW " + program).c_str());
    }
    // stderr is drained on another thread while stdout is drained here. Reading the two one after
    // the other could stall if the child filled the pipe that was not being read.
    std::thread errThread(drain, errRead, std::ref(result.err));
    drain(outRead, result.out);
    errThread.join();
    ::WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(info.hProcess, &code);
    // The raw 32-bit code is kept, so values such as crash codes pass through unchanged.
    result.code = code;
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return result;
}

// GetTempPathW returns a path ending in a separator, so the name is appended directly. A name that
// already exists moves on to the next counter value, and any other error throws.
TempDir::TempDir() {
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(static_cast<DWORD>(std::size(buf)), buf);
    const std::string base = narrow(std::wstring_view(buf, n));
    for (;;) {
        path_ = base + "zarn t\xC3\xA9st " + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(tempCounter++);
        if (::CreateDirectoryW(widen(path_).c_str(), nullptr))
            return;
        check(::GetLastError() == ERROR_ALREADY_EXISTS, "CreateDirectoryW");
    }
}

// The error_code overload keeps the destructor from throwing, and files that cannot be removed are
// left behind.
TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(widen(path_)), ignored);
}

std::string TempDir::dir(const std::string& name) const {
    std::string p = path_ + "\\" + name;
    // The || short-circuits, so GetLastError is read only after CreateDirectoryW has failed. A
    // directory that already exists is accepted.
    check(::CreateDirectoryW(widen(p).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS,
          "CreateDirectoryW");
    return p;
}

std::string TempDir::file(const std::string& name, const std::string& text) const {
    std::string p = path_ + "\\" + name;
    // Binary mode writes the text byte for byte, with no newline translation, and replaces any
    // existing file.
    std::ofstream(std::filesystem::path(widen(p)), std::ios::binary) << text;
    return p;
}

std::string TempDir::child(const std::string& name) const {
    std::string p = path_ + "\\" + name;
    // FALSE lets the copy overwrite a file already at that path.
    check(::CopyFileW(widen(childPath()).c_str(), widen(p).c_str(), FALSE), "CopyFileW");
    return p;
}

// Each old value is saved before it is changed, with nullopt when the variable did not exist.
// Clearing the last error first tells an existing empty variable (n == 0 and no error) apart from
// a missing one. The buffer fits the largest value the system allows.
EnvScope::EnvScope(std::initializer_list<Change> changes) {
    for (const auto& [name, value] : changes) {
        const std::wstring wname = widen(name);
        wchar_t buf[32768];
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n =
            ::GetEnvironmentVariableW(wname.c_str(), buf, static_cast<DWORD>(std::size(buf)));
        if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            saved_.emplace_back(name, std::nullopt);
        else
            saved_.emplace_back(name, narrow(std::wstring_view(buf, n)));
        ::SetEnvironmentVariableW(wname.c_str(), value ? widen(*value).c_str() : nullptr);
    }
}

// Values are restored in reverse order, so if a name appears twice, its value from before the
// first change is the one written last.
EnvScope::~EnvScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        ::SetEnvironmentVariableW(widen(it->first).c_str(),
                                  it->second ? widen(*it->second).c_str() : nullptr);
}

CurrentDirectory::CurrentDirectory(const std::string& dir) {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(std::size(buf)), buf);
    saved_ = narrow(std::wstring_view(buf, n));
    // Throws if the directory cannot be entered. The old directory is already saved at that point.
    check(::SetCurrentDirectoryW(widen(dir).c_str()), "SetCurrentDirectoryW");
}

CurrentDirectory::~CurrentDirectory() {
    ::SetCurrentDirectoryW(widen(saved_).c_str());
}

// dir_ is declared before path_, so the directory exists before path_ is built from it. CREATE_NEW
// fails rather than reuse a file.
CaptureStdout::CaptureStdout() : path_(dir_.path() + "\\stdout") {
    HANDLE file = ::CreateFileW(widen(path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, 0, nullptr);
    check(file != INVALID_HANDLE_VALUE, "CreateFileW");
    file_ = file;
    saved_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, file);
}

// Calling read() here puts the old standard output back even if the test never read the capture.
CaptureStdout::~CaptureStdout() {
    read();
}

// Only the first call restores the handle and closes the file. Later calls just read the file
// again.
std::string CaptureStdout::read() {
    if (file_) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, static_cast<HANDLE>(saved_));
        ::CloseHandle(static_cast<HANDLE>(file_));
        file_ = nullptr;
    }
    return readFile(path_);
}

bool isDirectory(const std::string& path) {
    const DWORD a = ::GetFileAttributesW(widen(path).c_str());
    // The INVALID_FILE_ATTRIBUTES test comes first, because that value also has the directory bit
    // set.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::string& path) {
    return ::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::string& path) {
    std::ifstream in(std::filesystem::path(widen(path)), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// directory_iterator leaves out "." and ".." and throws if the directory cannot be opened.
std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(widen(path))))
        names.push_back(narrow(entry.path().filename().wstring()));
    return names;
}

// $1 puts back the newline or start of text that matched, so only the date and time part is
// replaced and the line breaks stay as they were.
std::string unstamped(const std::string& text) {
    static const std::regex stamp(R"((^|\n)\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
    return std::regex_replace(text, stamp, "$1<stamp> ");
}

} // namespace zarn::wintest
