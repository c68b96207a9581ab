#include "cli/desktop.h"
#include "cli/win32.h"

#include <windows.h>

#include <tlhelp32.h>

namespace cli {
namespace {

class Snapshot {
public:
    Snapshot() : handle_(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}
    ~Snapshot() {
        if (valid())
            ::CloseHandle(handle_);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

    // The entry with the process ID, walking from the first entry.
    std::optional<PROCESSENTRY32W> find(DWORD pid) const {
        if (!valid())
            return std::nullopt;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL ok = ::Process32FirstW(handle_, &entry); ok;
             ok = ::Process32NextW(handle_, &entry))
            if (entry.th32ProcessID == pid)
                return entry;
        return std::nullopt;
    }

private:
    HANDLE handle_;
};

} // namespace

std::optional<std::string> parentProcessName() {
    std::optional<PROCESSENTRY32W> self = Snapshot().find(::GetCurrentProcessId());
    if (!self)
        return std::nullopt;
    // The parent is looked up in a fresh snapshot.
    std::optional<PROCESSENTRY32W> parent = Snapshot().find(self->th32ParentProcessID);
    if (!parent)
        return std::nullopt;
    // The entry holds the file name alone; should a system give a path, the name still counts.
    std::string name = win32::narrow(parent->szExeFile);
    return name.substr(name.find_last_of("\\/") + 1);
}

} // namespace cli
