// The runner on Windows, against the helper child: captured output, exit codes as 32-bit
// numbers, arguments that arrive unchanged, and the search rules on real files.
#include "cmd/runner.h"

#include "tests/windows/support.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

using wintest::childPath;
using wintest::TempDir;

// Runs the helper child as a command named "child" from childPath() with the given arguments, and
// leaves the last field empty.
ChildCommand child(std::vector<std::string> args) {
    return ChildCommand{"child", std::move(args), childPath(), ""};
}

// Exit codes up to 65535 are printed as decimal numbers and larger ones in hex, so 65536 shows as
// 0x10000. A crash keeps its full 32-bit code. The "stdin" case shows the child reads end of file.
TEST(WindowsRunner, OutputAndExitStatus) {
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::optional<std::string> error;
    } cases[] = {
        {{"interleave"}, "abc", std::nullopt},
        {{"exit", "128"}, "", "exit status 128"},
        {{"exit", "65535"}, "", "exit status 65535"},
        {{"exit", "65536"}, "", "exit status 0x10000"},
        {{"exit", "0xffffffff"}, "", "exit status 0xffffffff"},
        {{"crash"}, "", "exit status 0xc0000005"},
        {{"stdin"}, "eof\n", std::nullopt},
        // The run ends only when the process left behind has closed the pipe too.
        {{"background"}, "left\nlate\n", std::nullopt},
    };
    for (const auto& c : cases) {
        RunResult result = run(child(c.args));
        // The failing argument list's first word tags each mismatch, so a failing case can be
        // found.
        EXPECT_EQ(result.output.str(), c.output) << c.args[0];
        EXPECT_EQ(result.error, c.error) << c.args[0];
    }
}

// Both calls print to this process's standard output, so one capture holds the failure report of
// the first call and the output of the second, in order. Success returns nullopt.
TEST(WindowsRunner, ReportPrintsFailureThenCapture) {
    wintest::CaptureStdout captured;
    EXPECT_EQ(runAndReport(child({"exit", "128"})), "exit status 128");
    EXPECT_EQ(runAndReport(child({"interleave"})), std::nullopt);
    EXPECT_EQ(captured.read(), "Command failed: exit status 128\n\nabc\n");
}

// The child writes each argument it received as <arg> on its own line, so any change made by
// quoting or splitting on the way through a real process shows up in the text.
TEST(WindowsRunner, ArgumentsArriveUnchanged) {
    const std::vector<std::string> args = {"plain",      "with space",
                                           "say \"hi\"", "\"",
                                           "",           "trailing\\",
                                           "sp ace\\",   "a\\\\\"b",
                                           "C:\\x\\y",   "d\xC3\xA9v \xE2\x9C\x93",
                                           "tab\there",  "\\\\host\\share\\ x\\\\"};
    std::string expected;
    for (const std::string& arg : args)
        expected += "<" + arg + ">\n";
    RunResult result = run(child(args));
    EXPECT_EQ(result.output.str(), expected);
    EXPECT_EQ(result.error, std::nullopt);
    // describe joins the path and arguments with plain blanks and no quoting, so "a b" is shown
    // bare.
    EXPECT_EQ(describe(child({"a b", "c"})), childPath() + " a b c");
}

// The child inherits this process's environment, with non-ASCII values intact and SYSTEMROOT
// present.
TEST(WindowsRunner, ChildGetsTheEnvironment) {
    wintest::EnvScope env({{"ZARN_TEST_VALUE", "d\xC3\xA9v \xE2\x9C\x93"}});
    EXPECT_EQ(run(child({"env", "ZARN_TEST_VALUE"})).output.str(), "d\xC3\xA9v \xE2\x9C\x93\n");
    EXPECT_NE(run(child({"env", "SYSTEMROOT"})).output.str(), "<unset>\n");
}

// A file that is not a program and a missing path must both fail to start. The error must begin
// with "fork/exec <path>: " followed by a non-empty system message.
TEST(WindowsRunner, StartFailure) {
    TempDir dir;
    const std::string notProgram = dir.file("git.exe", "not a program");
    for (const std::string& path : {notProgram, dir.path() + "\\missing.exe"}) {
        RunResult result = run(ChildCommand{"git", {}, path, ""});
        ASSERT_TRUE(result.error);
        const std::string prefix = "fork/exec " + path + ": ";
        EXPECT_EQ(result.error->substr(0, prefix.size()), prefix);
        EXPECT_GT(result.error->size(), prefix.size());
    }
}

// The search on real files: PATHEXT, directories that look like programs, quoted entries, the
// current directory and relative entries.
class WindowsSearch : public ::testing::Test {
protected:
    // Member order matters. tmp exists before abs and cwd are made in it, and inCwd is built last,
    // so it is destroyed first. The old current directory is therefore back before TempDir removes
    // the tree.
    TempDir tmp;
    std::string abs = tmp.dir("abs");
    std::string cwd = tmp.dir("cwd");
    wintest::CurrentDirectory inCwd{cwd};

    platform::Found find(const std::string& path, std::optional<std::string> pathext,
                         bool noCurrentDirectory = false) {
        // PATH, PATHEXT and the variable that turns off the current directory live only for this
        // call. An empty value turns that variable on, and nullopt removes it.
        wintest::EnvScope env(
            {{"PATH", path},
             {"PATHEXT", std::move(pathext)},
             {"NoDefaultCurrentDirectoryInExePath",
              noCurrentDirectory ? std::optional<std::string>("") : std::nullopt}});
        return platform::findExecutable("git");
    }
};

const std::string notFound = "exec: \"git\": executable file not found in %PATH%";
const std::string relative =
    "exec: \"git\": cannot run executable found relative to current directory";

// The setup gives the same name with several extensions, a directory named like a program, a
// directory whose name holds a semicolon, and a file with no extension.
TEST_F(WindowsSearch, ExtensionsAndDirectories) {
    tmp.child("abs\\git.BAT");
    tmp.child("abs\\git.exe");
    tmp.dir("abs\\git.com"); // a directory is never a hit
    tmp.dir("semi;colon");
    tmp.child("semi;colon\\git.cmd");
    tmp.child("abs\\git");

    // By default .com would come first, but git.com is a directory, so git.exe wins.
    EXPECT_EQ(find(abs, std::nullopt).path, abs + "\\git.exe");
    // The result uses the lowercased extension, even though the file on disk is git.BAT, and the
    // file system matches it ignoring case.
    EXPECT_EQ(find(abs, ".BAT;.EXE").path, abs + "\\git.bat");
    // "com;bat" becomes ".com;.bat". The .com directory is skipped, so git.bat is the hit.
    EXPECT_EQ(find(abs, "com;bat").path, abs + "\\git.bat");
    EXPECT_EQ(find(abs, ";").path, abs + "\\git");
    // The only candidate for ".com" is a directory, so nothing is found.
    EXPECT_EQ(find(abs, ".com").error, notFound);
    // The quoted entry keeps its semicolon and comes first, so git.cmd inside it wins.
    EXPECT_EQ(find("\"" + tmp.path() + "\\semi;colon\";" + abs, std::nullopt).path,
              tmp.path() + "\\semi;colon\\git.cmd");
    // Only empty entries, and the current directory holds no git, so nothing is found.
    EXPECT_EQ(find(";;", std::nullopt).error, notFound);
}

// The two git.exe files are separate copies, so the hit in the current directory is not confirmed
// by the one in abs.
TEST_F(WindowsSearch, CurrentDirectoryNeedsConfirmation) {
    tmp.child("cwd\\git.exe");
    tmp.child("abs\\git.exe");
    EXPECT_EQ(find(abs, std::nullopt).error, relative);
    // With the current directory turned off, the hit in abs is returned directly.
    EXPECT_EQ(find(abs, std::nullopt, true).path, abs + "\\git.exe");
    // The same file again through an absolute entry is fine.
    EXPECT_EQ(find(cwd, std::nullopt).path, cwd + "\\git.exe");
}

// The rel directory lies under cwd, so the entry "rel" finds a file only through the current
// directory.
TEST_F(WindowsSearch, RelativeEntries) {
    tmp.dir("cwd\\rel");
    tmp.child("cwd\\rel\\git.exe");
    EXPECT_EQ(find("rel", std::nullopt, true).error, relative);
    // The relative hit is confirmed by the same file reached through its absolute path.
    EXPECT_EQ(find("rel;" + cwd + "\\rel", std::nullopt, true).path, cwd + "\\rel\\git.exe");
}

} // namespace
} // namespace zarn
