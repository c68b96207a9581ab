#include "cmd/workspace.h"

#include "cli/system.h"
#include "cli/win32.h"

#include <windows.h>

namespace zarn {

// USERPROFILE is taken as it stands: neither tested for existence nor cleaned until joined.
HomeDirectory homeDirectory() {
    std::optional<std::string> home = cli::getEnv("USERPROFILE");
    if (!home || home->empty())
        return {"", "%userprofile% is not defined"};
    return {*home, std::nullopt};
}

namespace platform {

PathKind pathKind(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(cli::win32::widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::directory : PathKind::other;
}

std::optional<std::string> createDirectory(const std::string& path) {
    if (::CreateDirectoryW(cli::win32::widen(path).c_str(), nullptr))
        return std::nullopt;
    return cli::win32::systemMessage(::GetLastError());
}

// Windows reports a file standing where a directory should be as a missing path.
std::string notDirectoryMessage() {
    return cli::win32::systemMessage(ERROR_PATH_NOT_FOUND);
}

} // namespace platform

} // namespace zarn
