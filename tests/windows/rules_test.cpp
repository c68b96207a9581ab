// The Windows rules of the runner, checked on every system: they are plain functions of texts.
#include "cmd/windows_rules.h"

#include "cli/desktop.h"
#include "cli/windows_command_line.h"

#include <gtest/gtest.h>
#include <map>

namespace zarn::windows {
namespace {

using cli::windows::commandLine;
using cli::windows::quoteArgument;
using cli::windows::splitCommandLine;

// An argument is quoted only if it is empty or holds a blank, a tab or a quote. Backslashes are
// doubled only before a quote or the closing quote. For a\\"b, the two backslashes become four and
// the quote gets one more backslash, giving "a\\\\\"b". Backslashes followed by a blank, as in the
// UNC case, stay as they are.
TEST(WindowsCommandLine, QuotesOnlyWhatTheRuntimeWouldSplit) {
    const struct {
        std::string arg, quoted;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\dir\\file", "C:\\dir\\file"}, // backslashes without a quote are literal
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"\"", "\"\\\"\""},
        {"C:\\dév home\\", "\"C:\\dév home\\\\\""}, // trailing backslash before the closing quote
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},         // a\\"b: two backslashes and a quote
        {"\\\\server\\share\\ x", "\"\\\\server\\share\\ x\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteArgument(c.arg), c.quoted) << c.arg;
}

// The program name is quoted by the same rule as the arguments: "my tool" gets quotes, and an
// empty argument becomes "". With no arguments the line is the program alone.
TEST(WindowsCommandLine, JoinsProgramAndArguments) {
    EXPECT_EQ(commandLine("git", {"clone", "https://h/vesK/x", "C:\\Users\\a b\\x"}),
              "git clone https://h/vesK/x \"C:\\Users\\a b\\x\"");
    EXPECT_EQ(commandLine("git", {}), "git");
    EXPECT_EQ(commandLine("my tool", {""}), "\"my tool\" \"\"");
}

// Round trip: whatever commandLine joins, splitCommandLine must give back exactly, including
// empty, blank-only, quote-only and trailing-backslash arguments.
TEST(WindowsCommandLine, SplitGivesBackWhatWasJoined) {
    const std::vector<std::string> args = {"plain",
                                           "",
                                           "a b",
                                           "\"",
                                           "\\",
                                           "a\\",
                                           "a\\\\\"b",
                                           "x\\ y\\",
                                           " ",
                                           "\t",
                                           "\"quoted\"",
                                           "C:\\Program Files\\",
                                           "d\xC3\xA9v \xE2\x9C\x93",
                                           "\\\\host\\share"};
    // Every argument alone, and all together.
    for (const std::string& arg : args) {
        const std::vector<std::string> expected = {"zarn", arg};
        // Each argument goes alone behind a plain program name, so a failure points at one
        // argument.
        EXPECT_EQ(splitCommandLine(commandLine("zarn", {arg})), expected) << arg;
    }
    std::vector<std::string> all = {"C:\\dir with blank\\zarn.exe"};
    all.insert(all.end(), args.begin(), args.end());
    // The program name has a blank in it, so quoting of argv[0] is checked together with every
    // argument.
    EXPECT_EQ(splitCommandLine(commandLine(all[0], args)), all);
}

TEST(WindowsCommandLine, SplitsAsTheRuntimeDoes) {
    using V = std::vector<std::string>;
    // An empty line gives no elements at all, not one empty program name.
    EXPECT_EQ(splitCommandLine(""), V{});
    EXPECT_EQ(splitCommandLine("zarn"), V{"zarn"});
    // The program name takes no escapes.
    EXPECT_EQ(splitCommandLine("\"C:\\a b\\\" init"), (V{"C:\\a b\\", "init"}));
    // Runs of blanks and tabs separate arguments, and blanks at the end add no empty argument.
    EXPECT_EQ(splitCommandLine("zarn  init\t-t "), (V{"zarn", "init", "-t"}));
    // Two backslashes before a quote give one backslash, and the quote opens a quoted part, so
    // a\\"b c" reads as a\b c.
    EXPECT_EQ(splitCommandLine("zarn a\\\\\"b c\" d"), (V{"zarn", "a\\b c", "d"}));
    // Three backslashes before a quote give one backslash and a literal quote. A lone backslash
    // before a letter stays literal.
    EXPECT_EQ(splitCommandLine("zarn a\\\\\\\"b \\c"), (V{"zarn", "a\\\"b", "\\c"}));
    // Inside quotes, a doubled quote gives one literal quote, so "a""b" becomes a"b, and "" alone
    // is an empty argument.
    EXPECT_EQ(splitCommandLine("zarn \"a\"\"b\" \"\""), (V{"zarn", "a\"b", ""}));
    // A quote that is never closed runs to the end of the line.
    EXPECT_EQ(splitCommandLine("zarn \"open"), (V{"zarn", "open"}));
}

// An unset or empty PATHEXT gives the four defaults, while one made only of separators gives an
// empty list. Items are lowercased, a missing dot is added ("exe" becomes ".exe"), and empty items
// are dropped.
TEST(WindowsPathExt, ExtensionsInOrder) {
    using V = std::vector<std::string>;
    const V defaults = {".com", ".exe", ".bat", ".cmd"};
    EXPECT_EQ(pathExtensions(std::nullopt), defaults);
    EXPECT_EQ(pathExtensions(""), defaults);
    EXPECT_EQ(pathExtensions(";;;"), V{});
    EXPECT_EQ(pathExtensions(".EXE;.Bat"), (V{".exe", ".bat"}));
    EXPECT_EQ(pathExtensions("exe;;.cmd;"), (V{".exe", ".cmd"}));
}

// Quotes group characters, semicolons included, and are then removed. Empty items, including a
// quoted empty one, are dropped.
TEST(WindowsPath, EntriesSplitOutsideQuotes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pathEntries(""), V{});
    EXPECT_EQ(pathEntries(";C:\\a;;C:\\b;"), (V{"C:\\a", "C:\\b"}));
    EXPECT_EQ(pathEntries("\"C:\\x;y\";C:\\z"), (V{"C:\\x;y", "C:\\z"}));
    EXPECT_EQ(pathEntries("C:\\Program\" \"Files\\git"), V{"C:\\Program Files\\git"});
    EXPECT_EQ(pathEntries("\"\";C:\\a"), V{"C:\\a"});
}

// A path counts as absolute only with a drive letter followed by a separator of either kind, or
// with a leading double backslash. "C:x" and "\x" do not count.
TEST(WindowsPath, AbsoluteOnlyWithVolumeAndRoot) {
    EXPECT_TRUE(isAbsolutePath("C:\\x"));
    EXPECT_TRUE(isAbsolutePath("c:/x"));
    EXPECT_TRUE(isAbsolutePath("\\\\host\\share"));
    EXPECT_FALSE(isAbsolutePath("C:x"));
    EXPECT_FALSE(isAbsolutePath("\\x"));
    EXPECT_FALSE(isAbsolutePath("bin"));
    EXPECT_FALSE(isAbsolutePath("."));
}

// A file system of path => file identity; a path not listed is missing or a directory. Paths
// compare ignoring case, as Windows does.
class Search : public ::testing::Test {
protected:
    // The keys must be lowercase, because the lookup lowercases the probed path before it searches
    // the map.
    std::map<std::string, std::uint64_t> files;

    SearchResult search(const std::string& name, std::optional<std::string> path,
                        std::optional<std::string> pathext = std::nullopt,
                        bool noCurrentDirectory = false) {
        // The lambda stands in for the file system: a listed path gives an identity, and anything
        // else gives nullopt.
        SearchInput input{std::move(path), std::move(pathext), noCurrentDirectory,
                          [this](const std::string& p) -> std::optional<FileIdentity> {
                              std::string key = p;
                              for (char& c : key)
                                  c = static_cast<char>(
                                      std::tolower(static_cast<unsigned char>(c)));
                              auto it = files.find(key);
                              if (it == files.end())
                                  return std::nullopt;
                              // The first field is the same for every file, so only the mapped
                              // number tells files apart. Two keys with the same number count as
                              // the same file.
                              return FileIdentity{7, it->second};
                          }};
        return searchExecutable(name, input);
    }
};

// The error for a name that no entry holds.
const std::string notFound = "exec: \"git\": executable file not found in %PATH%";
const std::string relative =
    "exec: \"git\": cannot run executable found relative to current directory";

TEST_F(Search, ExtensionsAndEntriesInOrder) {
    files = {
        {"c:\\a\\git.bat", 1}, {"c:\\b\\git.exe", 2}, {"c:\\b\\git.com", 3}, {"c:\\c\\git", 4}};
    // The first entry with any candidate wins; within it, PATHEXT's order.
    EXPECT_EQ(search("git", "C:\\a;C:\\b").path, "C:\\a\\git.bat");
    // With the default order .com, .exe, .bat, .cmd, C:\b offers git.com before git.exe. C:\a is
    // not reached because C:\b already had a candidate.
    EXPECT_EQ(search("git", "C:\\b;C:\\a").path, "C:\\b\\git.com");
    // An explicit PATHEXT reorders the candidates, so .exe wins over .com.
    EXPECT_EQ(search("git", "C:\\b", ".EXE;.COM").path, "C:\\b\\git.exe");
    // "exe" is read as ".exe". C:\a has only git.bat, so the search moves on to C:\b.
    EXPECT_EQ(search("git", "C:\\a;C:\\b", "exe").path, "C:\\b\\git.exe");
    // Only separators: the bare name.
    EXPECT_EQ(search("git", "C:\\a;C:\\b;C:\\c", ";").path, "C:\\c\\git");
    // Without PATHEXT, a bare name is never tried.
    EXPECT_EQ(search("git", "C:\\c").error, notFound);
    // Entries are cleaned when joined, quotes removed.
    EXPECT_EQ(search("git", "\"C:/b/\"").path, "C:\\b\\git.com");
}

// An unset PATH, an entry without the file, an empty name and ".." all give the same not-found
// error.
TEST_F(Search, NotFound) {
    files = {{"c:\\a\\git.exe", 1}};
    EXPECT_EQ(search("git", std::nullopt).error, notFound);
    EXPECT_EQ(search("git", "C:\\b").error, notFound);
    EXPECT_EQ(search("", "C:\\a").error, "exec: \"\": executable file not found in %PATH%");
    EXPECT_EQ(search("..", "C:\\a").error, "exec: \"..\": executable file not found in %PATH%");
}

// The unprefixed keys "git.exe" and "sub\git.exe" are what a lookup in the current directory or a
// relative entry sees.
TEST_F(Search, CurrentDirectoryAndRelativeEntries) {
    files = {{"git.exe", 1},
             {"c:\\same\\git.exe", 1},
             {"c:\\other\\git.exe", 2},
             {"rel\\git.exe", 3},
             {"c:\\r\\git.exe", 3}};
    // A hit through the current directory is confirmed only by the same file further on.
    EXPECT_EQ(search("git", "C:\\same").path, "C:\\same\\git.exe");
    // The current-directory hit has number 1 and C:\other holds number 2, a different file, so the
    // search fails as relative.
    EXPECT_EQ(search("git", "C:\\other").error, relative);
    // Nothing later confirms the current-directory hit, so the search fails as relative again.
    EXPECT_EQ(search("git", "C:\\nothing").error, relative);
    // Turned off, the current directory is not looked at.
    EXPECT_EQ(search("git", "C:\\other", std::nullopt, true).path, "C:\\other\\git.exe");
    // A relative entry is treated like the current directory.
    EXPECT_EQ(search("git", "rel", std::nullopt, true).error, relative);
    // The relative hit rel\git.exe (3) is confirmed by C:\r\git.exe (3), and the absolute path is
    // returned.
    EXPECT_EQ(search("git", "rel;C:\\r", std::nullopt, true).path, "C:\\r\\git.exe");
    // C:\other holds a different file (2), so the relative hit stays unconfirmed.
    EXPECT_EQ(search("git", "rel;C:\\other", std::nullopt, true).error, relative);
    // The cwd hit (1) is confirmed by C:\same before the relative entry is ever looked at.
    EXPECT_EQ(search("git", "C:\\same;rel").path, "C:\\same\\git.exe");
    // A later relative hit of the same file neither confirms nor breaks the search.
    files["sub\\git.exe"] = 1;
    // The relative hit sub\git.exe (1) is skipped, and C:\same (1) then confirms the first hit.
    EXPECT_EQ(search("git", "sub;C:\\same").path, "C:\\same\\git.exe");
}

// Names compare ignoring case, and a later duplicate replaces an earlier one at the later one's
// position. Entries starting with '=' keep their name, and SYSTEMROOT is appended from the given
// value only if no form of it is present.
TEST(WindowsEnvironment, LaterDuplicateWinsAndSystemRootIsKept) {
    using V = std::vector<std::string>;
    EXPECT_EQ(childEnvironment({"Path=C:\\a", "X=1", "PATH=C:\\b", "=C:=C:\\w"}, "C:\\Windows"),
              (V{"X=1", "PATH=C:\\b", "=C:=C:\\w", "SYSTEMROOT=C:\\Windows"}));
    // The existing SystemRoot stays as it is, and the given C:\Other is not used.
    EXPECT_EQ(childEnvironment({"SystemRoot=C:\\W", "A=1"}, "C:\\Other"),
              (V{"SystemRoot=C:\\W", "A=1"}));
    // With no system root nothing is appended. "A=" is kept with its empty value, and "broken"
    // without '=' is dropped.
    EXPECT_EQ(childEnvironment({"A=", "broken"}, std::nullopt), V{"A="});
}

// Only the exact lowercase name counts: any other case, a trailing blank, no extension, another
// program, an empty name or nullopt all give false.
TEST(DesktopStart, OnlyTheExactShellName) {
    EXPECT_TRUE(cli::isDesktopShell("explorer.exe"));
    for (const char* other :
         {"Explorer.exe", "EXPLORER.EXE", "explorer.exe ", "explorer", "cmd.exe", ""})
        EXPECT_FALSE(cli::isDesktopShell(std::string(other))) << other;
    EXPECT_FALSE(cli::isDesktopShell(std::nullopt));
}

} // namespace
} // namespace zarn::windows
