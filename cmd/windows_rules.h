// The Windows rules of the runner as plain functions over texts, so that every system's unit
// tests check them: how PATHEXT and PATH are read, how a program is searched for, and which
// environment a child gets. The child's command line is built by cli/windows_command_line.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::windows {

// PATHEXT's extensions: lower case, each with a leading ".", empty pieces skipped. Unset or
// empty gives .com .exe .bat .cmd; only separators gives none.
std::vector<std::string> pathExtensions(const std::optional<std::string>& pathext);

// PATH's entries in order: split at ";" outside double quotes, the quotes removed, empty
// entries left out.
std::vector<std::string> pathEntries(std::string_view path);

// "C:\x", "C:/x" and "\\host\share" are absolute; "x", "C:x" and "\x" depend on the current
// directory or drive.
bool isAbsolutePath(std::string_view path);

// What the search needs to know of a file: which file it is. Two paths name the same file when
// their identities are equal.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct SearchInput {
    std::optional<std::string> path;        // PATH
    std::optional<std::string> pathext;     // PATHEXT
    bool noDefaultCurrentDirectory = false; // NoDefaultCurrentDirectoryInExePath exists
    // The identity of the file at path, or nothing when there is none or it is a directory.
    std::function<std::optional<FileIdentity>(const std::string& path)> probe;
};

struct SearchResult {
    std::string path;  // the executable found; empty on failure
    std::string error; // the search's error text on failure
};

// Searches for a program name: the current directory (unless turned off), then PATH. A hit
// through the current directory or a relative entry is trusted only when an absolute entry
// later leads to the same file.
SearchResult searchExecutable(const std::string& name, const SearchInput& input);

// The child's environment from zarn's "NAME=value" entries: names compared ignoring case, a
// later duplicate winning, and SYSTEMROOT added from systemRoot when missing, since many
// programs cannot start without it.
std::vector<std::string> childEnvironment(const std::vector<std::string>& entries,
                                          const std::optional<std::string>& systemRoot);

} // namespace zarn::windows
