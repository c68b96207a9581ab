// Where things are: the workspace on this machine, the repository catalogue, and the addresses
// on the project's git server. Nothing else in the program spells a path or an address.
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zarn {

enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle nativePathStyle = PathStyle::windows;
#else
inline constexpr PathStyle nativePathStyle = PathStyle::posix;
#endif

// Lexical cleaning, touching no file:
//   posix:   "/home//dev/./x/../y/" => "/home/dev/y"     "" => "."     "/.." => "/"
//   windows: "C:/Users/dev/"        => "C:\Users\dev"   "C:\a\..\.." => "C:\"
//            "\\host\share\x\..\"   => "\\host\share\"
std::string cleanPath(std::string_view path, PathStyle style = nativePathStyle);

// Joins the non-empty parts with the style's separator and cleans the result.
std::string joinPath(std::initializer_list<std::string_view> parts,
                     PathStyle style = nativePathStyle);

// The repositories that make up the project, in the order every workflow visits them.
inline constexpr std::array<std::string_view, 4> repos = {"vesk-devtools", "imagery",
                                                          "quenra-runtime", "handbook"};

struct HomeDirectory {
    std::string path;
    std::optional<std::string> error; // set when the home directory is unknown
};

// The current user's home directory, looked up afresh from the environment on each call.
HomeDirectory homeDirectory();

// The home directory; when it is unknown, a fatal log line with the error ends the process.
std::string requireHomeDirectory();

std::string workspaceRoot(std::string_view home, PathStyle style = nativePathStyle);
std::string repositoryDirectory(std::string_view home, std::string_view repo,
                                PathStyle style = nativePathStyle);

std::string repositoryUrl(std::string_view repo);
std::string devtoolsUrl();
std::string installerScriptUrl();

// Creates path and every missing parent, outermost first, with permission bits 0755 where the
// platform has them. An existing directory is no error; anything else standing in the way is.
// Returns "mkdir <path>: <the system's message>" on failure.
std::optional<std::string> makeDirectoryAll(const std::string& path);

namespace platform {
enum class PathKind { missing, directory, other };
PathKind pathKind(const std::string& path);
// Creates one directory; returns the system's message on failure.
std::optional<std::string> createDirectory(const std::string& path);
// The system's message for a path component that is not a directory.
std::string notDirectoryMessage();
} // namespace platform

} // namespace zarn
