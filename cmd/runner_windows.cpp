// Windows side of the runner: the search rules of windows_rules, CreateProcessW with standard
// input from NUL and one pipe for both output streams, exit codes read as 32-bit numbers.
#include "cmd/runner.h"
#include "cmd/windows_rules.h"

#include "cli/system.h"
#include "cli/win32.h"
#include "cli/windows_command_line.h"

#include <atomic>

#include <windows.h>

namespace zarn {
namespace {

using cli::win32::narrow;
using cli::win32::systemMessage;
using cli::win32::widen;

class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    void reset() {
        if (h_)
            ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_;
};

std::optional<windows::FileIdentity> probeFile(const std::string& path) {
    // No access rights are needed to read a file's identity; backup semantics let a directory
    // open too, so that it can be told apart.
    Handle file(::CreateFileW(widen(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.get())
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return windows::FileIdentity{info.dwVolumeSerialNumber,
                                 (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// zarn's environment, as "NAME=value" entries.
std::vector<std::string> ownEnvironment() {
    std::vector<std::string> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    if (!block)
        return entries;
    for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1)
        entries.push_back(narrow(p));
    ::FreeEnvironmentStringsW(block);
    return entries;
}

// The environment block for CreateProcessW: UTF-16 entries, each ended by a NUL, and one more
// NUL at the end.
std::wstring environmentBlock() {
    std::wstring block;
    for (const std::string& entry :
         windows::childEnvironment(ownEnvironment(), cli::getEnv("SYSTEMROOT"))) {
        block += widen(entry);
        block += L'\0';
    }
    if (block.empty())
        block += L'\0';
    block += L'\0';
    return block;
}

// Lets exactly the given handles be inherited by the child, so that no other inheritable
// handle of zarn keeps the pipe's write end (or anything else) alive in it.
class InheritList {
public:
    explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        ok_ = ::InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
              ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                          handles_.data(), handles_.size() * sizeof(HANDLE),
                                          nullptr, nullptr);
    }
    ~InheritList() {
        if (list_)
            ::DeleteProcThreadAttributeList(list_);
    }
    InheritList(const InheritList&) = delete;
    InheritList& operator=(const InheritList&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return ok_ ? list_ : nullptr; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool ok_ = false;
};

std::atomic<int> interruptEvents{0};

BOOL WINAPI onConsoleEvent(DWORD) {
    // The child shares the console and gets the same event; zarn waits for it to finish its
    // own handling instead of dying under it.
    interruptEvents.fetch_add(1);
    return TRUE;
}

} // namespace

namespace platform {

char* allocateChunk(std::size_t size) {
    return new char[size];
}

void releaseChunk(char* p, std::size_t) {
    delete[] p;
}

Found findExecutable(const std::string& name) {
    windows::SearchInput input;
    input.path = cli::getEnv("PATH");
    input.pathext = cli::getEnv("PATHEXT");
    input.noDefaultCurrentDirectory = cli::getEnv("NoDefaultCurrentDirectoryInExePath").has_value();
    input.probe = probeFile;
    windows::SearchResult result = windows::searchExecutable(name, input);
    return {std::move(result.path), std::move(result.error)};
}

std::optional<std::string> runChild(const ChildCommand& command, Capture& out) {
    const std::string startFailed = "fork/exec " + command.path + ": ";

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    // Only the write end is inheritable: the child must not hold the read end.
    if (!::CreatePipe(readEnd.out(), writeEnd.out(), nullptr, 0) ||
        !::SetHandleInformation(writeEnd.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        return startFailed + systemMessage(::GetLastError());
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr));
    if (!nul.get())
        return startFailed + systemMessage(::GetLastError());

    InheritList inherit({nul.get(), writeEnd.get()});
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nul.get();
    startup.StartupInfo.hStdOutput = writeEnd.get();
    startup.StartupInfo.hStdError = writeEnd.get();
    startup.lpAttributeList = inherit.get();
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (startup.lpAttributeList)
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    else
        startup.StartupInfo.cb = sizeof startup.StartupInfo;

    // CreateProcessW may write into the command line.
    std::wstring line = widen(cli::windows::commandLine(command.name, command.args));
    std::wstring environment = environmentBlock();
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(widen(command.path).c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                          environment.data(), nullptr, &startup.StartupInfo, &info))
        return startFailed + systemMessage(::GetLastError());
    Handle process(info.hProcess), thread(info.hThread);
    // Only the child (and whatever it starts) may hold the write end now, so the pipe ends
    // when they have all closed it.
    writeEnd.reset();
    nul.reset();

    std::optional<std::string> readError;
    for (;;) {
        std::span<char> room = out.spare();
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(room.size(), 1u << 30));
        if (::ReadFile(readEnd.get(), room.data(), want, &n, nullptr)) {
            out.commit(n);
            continue;
        }
        const DWORD err = ::GetLastError();
        if (err != ERROR_BROKEN_PIPE)
            readError = "read |0: " + systemMessage(err);
        break;
    }

    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.get(), &code))
        return "wait: " + systemMessage(::GetLastError());
    if (code != 0)
        return exitStatusText(code);
    return readError;
}

} // namespace platform

struct InterruptScope::Saved {
    int eventsBefore = 0;
};

InterruptScope::InterruptScope() : saved_(std::make_unique<Saved>()) {
    saved_->eventsBefore = interruptEvents.load();
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptScope::~InterruptScope() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

bool InterruptScope::interrupted() const {
    return interruptEvents.load() != saved_->eventsBefore;
}

} // namespace zarn
