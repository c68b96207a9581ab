/*
 * Supplies the POSIX side of the workspace hooks: the home directory from $HOME, and stat and
 * mkdir wrappers that report the errno text.
 */
#include "cmd/workspace.h"

#include "cli/system.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zarn {

HomeDirectory homeDirectory() {
    std::optional<std::string> home = cli::getEnv("HOME");
    if (!home || home->empty())
        return {"", "$HOME is not defined"};
    return {*home, std::nullopt};
}

namespace platform {

PathKind pathKind(const std::string& path) {
    struct stat st;
    // Any failure of stat, not only a missing file, is reported as missing.
    if (::stat(path.c_str(), &st) != 0)
        return PathKind::missing;
    return S_ISDIR(st.st_mode) ? PathKind::directory : PathKind::other;
}

std::optional<std::string> createDirectory(const std::string& path) {
    // The process umask still applies to the 0755 mode.
    if (::mkdir(path.c_str(), 0755) == 0)
        return std::nullopt;
    return std::string(std::strerror(errno));
}

std::string notDirectoryMessage() {
    return std::strerror(ENOTDIR);
}

} // namespace platform

} // namespace zarn
