/*
 * Implements the Windows rules for finding a program and building a child's environment as pure
 * string functions, so they can be tested on any system. pathExtensions and pathEntries parse
 * PATHEXT and PATH, and searchExecutable combines them. For each candidate it builds the path with
 * joinPath and asks the caller's probe whether a file is there. isAbsolutePath decides whether a
 * hit can be returned at once or must first be confirmed. childEnvironment removes duplicate
 * "NAME=value" entries, ignoring case, and supplies SYSTEMROOT when it is absent. The file system
 * is reached only through the probe.
 */
#include "cmd/windows_rules.h"

#include "cmd/workspace.h"

#include "cli/text.h"

#include <unordered_set>

namespace zarn::windows {
namespace {

bool isSlash(char c) {
    return c == '\\' || c == '/';
}

// The variable's name in a "NAME=value" entry. Hidden entries such as "=C:=C:\x" start with
// "=", which belongs to the name.
std::string_view entryName(std::string_view entry) {
    // The search starts at index 1 so that a leading "=" stays in the name: "=C:=C:\x" gives
    // "=C:". An entry with no later "=" gives the whole entry as its name.
    const std::size_t eq = entry.find('=', 1);
    return entry.substr(0, eq == std::string_view::npos ? entry.size() : eq);
}

} // namespace

std::vector<std::string> pathExtensions(const std::optional<std::string>& pathext) {
    if (!pathext || pathext->empty())
        return {".com", ".exe", ".bat", ".cmd"};
    std::vector<std::string> exts;
    std::size_t start = 0;
    // Using "<=" lets the piece after the last ";" be read; after it, start becomes size + 1 and
    // the loop ends. For example, ".EXE;bat" gives ".exe" and ".bat", and ";;" gives nothing.
    while (start <= pathext->size()) {
        std::size_t end = pathext->find(';', start);
        if (end == std::string::npos)
            end = pathext->size();
        if (end > start) {
            std::string ext =
                cli::toLowerAscii(std::string_view(*pathext).substr(start, end - start));
            // ext is never empty here, because end > start.
            if (ext[0] != '.')
                ext.insert(ext.begin(), '.');
            exts.push_back(std::move(ext));
        }
        start = end + 1;
    }
    return exts;
}

std::vector<std::string> pathEntries(std::string_view path) {
    std::vector<std::string> entries;
    std::string current;
    bool quoted = false;
    for (char c : path) {
        // Quotes only toggle the state and are dropped, so a ";" inside them stays in the entry:
        // "\"C:\a;b\";C:\c" gives "C:\a;b" and "C:\c". An unmatched quote makes the rest of PATH
        // one entry.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            if (!current.empty())
                entries.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before it is reused.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        entries.push_back(std::move(current));
    return entries;
}

bool isAbsolutePath(std::string_view path) {
    // Any two leading slashes count, of either kind.
    if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1]))
        return true; // UNC and device paths
    return path.size() >= 3 && path[1] == ':' && isSlash(path[2]) &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

SearchResult searchExecutable(const std::string& name, const SearchInput& input) {
    // Every error text of this search starts with the quoted name.
    const std::string prefix = "exec: " + cli::quote(name) + ": ";
    const SearchResult notFound{"", prefix + "executable file not found in %PATH%"};
    const SearchResult relative{
        "", prefix + "cannot run executable found relative to current directory"};

    std::vector<std::string> exts = pathExtensions(input.pathext);
    // When PATHEXT holds only separators, a single empty extension makes the bare name the only
    // candidate.
    if (exts.empty())
        exts.emplace_back();
    // The first candidate of dir (name with each extension in turn) that is a file.
    const auto findIn =
        [&](const std::string& dir) -> std::optional<std::pair<std::string, FileIdentity>> {
        for (const std::string& ext : exts) {
            // joinPath also cleans the path, so the current-directory candidate for "tool" is
            // "tool.exe", not ".\tool.exe". An empty dir means the name is used exactly as given.
            std::string candidate =
                dir.empty() ? name + ext : joinPath({dir, name + ext}, PathStyle::windows);
            if (std::optional<FileIdentity> id = input.probe(candidate))
                return std::pair{std::move(candidate), *id};
        }
        return std::nullopt;
    };

    // These names are never probed.
    if (name.empty() || name == "." || name == "..")
        return notFound;
    // Any slash, backslash or colon counts as a directory or drive part, so neither the current
    // directory nor PATH is searched.
    if (name.find_first_of("\\/:") != std::string::npos) {
        // A name with a directory part names its file itself.
        if (auto hit = findIn(""))
            return {hit->first, ""};
        return notFound;
    }

    // Holds the identity of a hit found through the current directory or a relative PATH entry.
    // Such a hit ends as a failure unless an absolute entry later leads to the same file.
    std::optional<FileIdentity> remembered;
    if (!input.noDefaultCurrentDirectory)
        if (auto hit = findIn("."))
            remembered = hit->second;
    for (const std::string& dir : pathEntries(input.path.value_or(""))) {
        auto hit = findIn(dir);
        if (!hit)
            continue;
        if (remembered) {
            // Example: ".\tool.exe" and "C:\bin\tool.exe" are different files, so the search fails
            // rather than pick either one.
            if (hit->second != *remembered)
                return relative;
            // The same file reached through an absolute entry is returned under that absolute
            // path.
            if (isAbsolutePath(dir))
                return {hit->first, ""};
            // The same file reached through another relative entry proves nothing, so the search
            // goes on.
            continue;
        }
        // The first hit through a relative entry is held back, as a current-directory hit would
        // be.
        if (!isAbsolutePath(dir)) {
            remembered = hit->second;
            continue;
        }
        return {hit->first, ""};
    }
    // If a held-back hit was never confirmed, the search reports the relative-path error rather
    // than "not found".
    return remembered ? relative : notFound;
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& entries,
                                          const std::optional<std::string>& systemRoot) {
    // Walk from the end so that the last of each name is the one kept, then restore the order.
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    bool hasSystemRoot = false;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // Entries with no "=" after their first character are dropped, such as "FOO" or "=X".
        if (it->find('=', 1) == std::string::npos)
            continue;
        const std::string key = cli::toLowerAscii(entryName(*it));
        // Names are stored in lower case. Because the walk runs backwards, the first insertion is
        // the last occurrence: {"Path=a", "PATH=b"} keeps only "PATH=b".
        if (!seen.insert(key).second)
            continue;
        // "SystemRoot" in any case counts as present.
        hasSystemRoot = hasSystemRoot || key == "systemroot";
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    // The added entry goes after the reversal, so it comes last.
    if (!hasSystemRoot && systemRoot)
        kept.push_back("SYSTEMROOT=" + *systemRoot);
    return kept;
}

} // namespace zarn::windows
