/*
 * Cleans and joins paths lexically in POSIX or Windows style, builds the workspace paths and
 * server addresses from them, and creates directory trees through the platform hooks. volumeLength
 * finds a drive or UNC prefix, which cleanPath keeps apart from the components it simplifies.
 * joinPath concatenates its parts and then cleans the result. makeDirectoryAll asks
 * platform::pathKind first, then recurses on the parent before calling platform::createDirectory,
 * so missing parents are made outermost first.
 */
#include "cmd/workspace.h"

#include "cmd/log.h"
#include "cmd/settings.h"

#include <vector>

namespace zarn {
namespace {

// In POSIX style only "/" separates; in Windows style "\" separates as well.
bool isSlash(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

// The length of a Windows volume name at the start of path: "C:" or "\\host\share".
std::size_t volumeLength(std::string_view path, PathStyle style) {
    if (style != PathStyle::windows)
        return 0;
    // A drive letter and colon count as a volume even with no slash after them, as in "C:x".
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')))
        return 2;
    // UNC: two slashes, a host, one slash, a share.
    if (path.size() >= 5 && isSlash(path[0], style) && isSlash(path[1], style) &&
        !isSlash(path[2], style) && path[2] != '.') {
        std::size_t i = 3;
        while (i < path.size() && !isSlash(path[i], style))
            ++i;
        // The host must be followed by a slash, and the share must not be empty. The length
        // returned stops before any slash after the share: for "\\host\share\x" it is 12, which
        // covers "\\host\share".
        if (i < path.size()) {
            std::size_t j = ++i;
            while (j < path.size() && !isSlash(path[j], style))
                ++j;
            if (j > i)
                return j;
        }
    }
    // A bare "\\host" or "\\host\" has no volume and is cleaned as an ordinary rooted path.
    return 0;
}

} // namespace

std::string cleanPath(std::string_view path, PathStyle style) {
    const char sep = style == PathStyle::windows ? '\\' : '/';
    const std::size_t volLen = volumeLength(path, style);
    std::string volume(path.substr(0, volLen));
    // A volume written with forward slashes is normalised, so "//host/share" becomes
    // "\\host\share".
    for (char& c : volume)
        if (c == '/')
            c = sep;
    std::string_view rest = path.substr(volLen);
    // Rootedness is judged after the volume, so "C:\x" is rooted but "C:x" is not.
    const bool rooted = !rest.empty() && isSlash(rest[0], style);

    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSlash(rest[i], style))
            ++i;
        std::size_t j = i;
        while (j < rest.size() && !isSlash(rest[j], style))
            ++j;
        std::string_view part = rest.substr(i, j - i);
        i = j;
        if (part.empty() || part == ".")
            continue;
        // ".." removes the part before it. At the root it is dropped. In a relative path with
        // nothing left to remove it is kept, so "a/../.." gives "..".
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }

    std::string out = volume;
    if (rooted)
        out += sep;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0)
            out += sep;
        out += parts[k];
    }
    // A path whose parts all cancel, such as "a/..", or an empty path becomes ".".
    if (out.empty())
        return ".";
    // "C:" alone names the current directory of drive C and stays as it is, but a relative
    // path must not look like one: "C:" then "." would read differently.
    if (out == volume && !volume.empty() && volLen == 2)
        out += '.';
    return out;
}

std::string joinPath(std::initializer_list<std::string_view> parts, PathStyle style) {
    std::string joined;
    const char sep = style == PathStyle::windows ? '\\' : '/';
    for (std::string_view p : parts) {
        // Empty parts are skipped so that no doubled separators appear.
        if (p.empty())
            continue;
        if (!joined.empty())
            joined += sep;
        joined += p;
    }
    // With no parts at all the result is "" rather than the "." that cleanPath would give.
    if (joined.empty())
        return "";
    // Cleaning after joining lets a later part's ".." remove earlier parts.
    return cleanPath(joined, style);
}

std::string requireHomeDirectory() {
    HomeDirectory home = homeDirectory();
    // fatal ends the process, so the path is returned only when it is known.
    if (home.error)
        fatal(*home.error);
    return home.path;
}

std::optional<std::string> makeDirectoryAll(const std::string& path) {
    // An existing directory needs no work, and a non-directory in the way fails before anything is
    // created.
    switch (platform::pathKind(path)) {
    case platform::PathKind::directory:
        return std::nullopt;
    case platform::PathKind::other:
        return "mkdir " + path + ": " + platform::notDirectoryMessage();
    case platform::PathKind::missing:
        break;
    }
    // The parent is everything before the last separator, trailing separators left out.
    std::size_t end = path.size();
    // These three loops strip trailing separators, then the last component, then the separators
    // before it, while keeping a lone root slash. For "/a/b/" the parent is "/a", and for "/a" it
    // is "/".
    while (end > 0 && isSlash(path[end - 1], nativePathStyle))
        --end;
    while (end > 0 && !isSlash(path[end - 1], nativePathStyle))
        --end;
    while (end > 1 && isSlash(path[end - 1], nativePathStyle))
        --end;
    const std::size_t volume = volumeLength(path, nativePathStyle);
    // Recursion stops at the volume, such as "C:" or "\\host\share", which cannot be created, or
    // when there is no parent.
    if (end > volume && end < path.size()) {
        if (std::optional<std::string> err = makeDirectoryAll(path.substr(0, end)))
            return err;
    }
    if (std::optional<std::string> message = platform::createDirectory(path)) {
        // Someone else may have made it meanwhile.
        if (platform::pathKind(path) == platform::PathKind::directory)
            return std::nullopt;
        return "mkdir " + path + ": " + *message;
    }
    return std::nullopt;
}

std::string workspaceRoot(std::string_view home, PathStyle style) {
    return joinPath({home, "Projects", "vesk", "repos"}, style);
}

std::string repositoryDirectory(std::string_view home, std::string_view repo, PathStyle style) {
    return joinPath({home, "Projects", "vesk", "repos", repo}, style);
}

std::string repositoryUrl(std::string_view repo) {
    // The repository name is appended as it stands, after the settings' base address and "/vesK/".
    std::string url(settings::serverBaseUrl);
    url += "/vesK/";
    url += repo;
    return url;
}

std::string devtoolsUrl() {
    return repositoryUrl("vesk-devtools");
}

std::string installerScriptUrl() {
    return devtoolsUrl() + "/raw/branch/master/install.sh";
}

} // namespace zarn
