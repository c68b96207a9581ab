// zarn.exe run as a user runs it, with helper programs standing in for git, curl and bash.
#include "cli/desktop.h"

#include "tests/windows/support.h"

#include <gtest/gtest.h>

namespace zarn {
namespace {

using wintest::EnvChanges;
using wintest::Result;
using wintest::TempDir;

// zarn.exe is looked for next to the test binaries.
std::string zarnExe() {
    return wintest::binaryDir() + "\\zarn.exe";
}

// The order matches the order in which the expected output lists the repositories.
const char* const repoNames[] = {"vesk-devtools", "imagery", "quenra-runtime", "handbook"};

// The first line of standard output: the banner.
std::string firstLine(const std::string& text) {
    // Without a line break, find returns npos and npos + 1 wraps to 0, so the result is empty and
    // substr(firstLine(...).size()) keeps the whole output.
    return text.substr(0, text.find('\n') + 1);
}

class WindowsEndToEnd : public ::testing::Test {
protected:
    // tmp is declared first and members are initialized in declaration order, so it exists when
    // the directories below are made in it.
    TempDir tmp;
    // A home with a blank and non-ASCII letters, and a PATH with nothing but the stand-ins.
    std::string home = tmp.dir("h\xC3\xB6me d\xC3\xA9v");
    std::string bin = tmp.dir("bin");
    std::string temp = tmp.dir("temp");

    Result zarn(const std::vector<std::string>& args, EnvChanges env = {},
                const std::string& program = zarnExe()) {
        // The defaults give zarn nothing from the runner's own environment; a test's changes are
        // appended after them, so for example HomeNotDefined's USERPROFILE entry comes later in
        // the list.
        EnvChanges all = {{"USERPROFILE", home},
                          {"PATH", bin},
                          {"TMP", temp},
                          {"TEMP", temp},
                          {"PATHEXT", std::nullopt},
                          {"NoDefaultCurrentDirectoryInExePath", ""}};
        all.insert(all.end(), env.begin(), env.end());
        // zarn runs in the temporary directory's root, not in the home.
        return wintest::start(program, args, all, tmp.path());
    }
};

TEST_F(WindowsEndToEnd, NoArgumentsPrintsTheBanner) {
    Result r = zarn({});
    EXPECT_EQ(r.code, 0u);
    // 18 characters is the length of "zarn commit hash: ".
    EXPECT_EQ(firstLine(r.out).substr(0, 18), "zarn commit hash: ");
    // Line ends must come out as a single line feed, with no carriage return added.
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

// zarn's own arguments come from the UTF-16 command line, whole and unchanged.
TEST_F(WindowsEndToEnd, ArgumentsAreReadAsUnicode) {
    // The argument holds a non-ASCII letter, a blank, a quote and a backslash; zarn rejects it
    // with status 1, and the message shows it quoted with the quote and backslash escaped.
    Result r = zarn({"d\xC3\xA9v \"w\\"});
    EXPECT_EQ(r.code, 1u);
    EXPECT_NE(r.err.find("d\xC3\xA9v \\\"w\\\\"), std::string::npos) << r.err;
}

TEST_F(WindowsEndToEnd, InitWithoutGit) {
    Result r = zarn({"init"});
    EXPECT_EQ(r.code, 0u);
    // The repository directory is created under USERPROFILE even though no clone can run.
    EXPECT_TRUE(wintest::isDirectory(home + "\\Projects\\vesk\\repos"));
    std::string out = "making dirs\ncloning\n", err;
    for (const char* repo : repoNames) {
        // Each repository fails on its own and init goes on to the next, still exiting with 0.
        out += "Command failed: exec: \"git\": executable file not found in %PATH%\n\n";
        err += std::string("<stamp> Failed to run `git clone https://git.vesk.internal/vesK/") +
               repo + " " + home + "\\Projects\\vesk\\repos\\" + repo +
               "` with err exec: \"git\": executable file not found in %PATH%\n"
               "<stamp> note that if you are trying to pull changes instead of new copies of "
               "each repository, you must run `zarn fetch`, not `zarn init`.\n";
    }
    EXPECT_EQ(r.out.substr(firstLine(r.out).size()), out);
    // Log lines carry a timestamp, which is replaced before comparing.
    EXPECT_EQ(wintest::unstamped(r.err), err);
}

TEST_F(WindowsEndToEnd, HomeNotDefined) {
    // An unset USERPROFILE and an empty one are both reported as not defined.
    for (std::optional<std::string> value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        Result r = zarn({"fetch"}, {{"USERPROFILE", value}});
        EXPECT_EQ(r.code, 1u);
        EXPECT_EQ(r.out.substr(firstLine(r.out).size()), "fetch called\n");
        EXPECT_EQ(wintest::unstamped(r.err), "<stamp> %userprofile% is not defined\n");
    }
}

TEST_F(WindowsEndToEnd, FetchPassesTheRepositoryDirectoryAsOneArgument) {
    tmp.child("bin\\git.exe");
    Result r = zarn({"fetch"});
    EXPECT_EQ(r.code, 0u);
    std::string out = "fetch called\n";
    for (const char* repo : repoNames)
        out += "<-C>\n<" + home + "\\Projects\\vesk\\repos\\" + repo + ">\n<fetch>\n\n";
    EXPECT_EQ(r.out.substr(firstLine(r.out).size()), out);
    EXPECT_EQ(r.err, "");
}

TEST_F(WindowsEndToEnd, UpdateRefusesAnUnknownScriptAndLeavesNoFile) {
    tmp.child("bin\\curl.exe");
    tmp.child("bin\\bash.exe");
    Result r = zarn({"update"});
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(r.out.substr(firstLine(r.out).size()), "downloaded\n\n");
    EXPECT_NE(r.err.find("digest"), std::string::npos) << r.err;
    // The downloaded script is removed even when zarn refuses it.
    EXPECT_TRUE(wintest::listDirectory(temp).empty());
}

TEST_F(WindowsEndToEnd, UpdateRunsTheAcceptedScript) {
    tmp.child("bin\\curl.exe");
    tmp.child("bin\\bash.exe");
    Result r = zarn({"update"}, {}, wintest::binaryDir() + "\\zarn_update_test.exe");
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(
        r.out.substr(firstLine(r.out).size()),
        "downloaded\n\necho installing zarn\n\nSuccess; updated zarn to latest jenkins build");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(wintest::listDirectory(temp).empty());

    r = zarn({"update"}, {{"ZARN_TEST_BASH_EXIT", "3"}},
             wintest::binaryDir() + "\\zarn_update_test.exe");
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(r.out.substr(firstLine(r.out).size()),
              "downloaded\n\nCommand failed: exit status 3\necho installing zarn\n\n");
    EXPECT_NE(r.err.find("failed to run " + bin + "\\bash.exe " + temp + "\\"), std::string::npos)
        << r.err;
    EXPECT_TRUE(wintest::listDirectory(temp).empty());
}

// Started by a program named explorer.exe, zarn refuses to run, whatever the arguments.
TEST_F(WindowsEndToEnd, StartedFromTheDesktopShell) {
    const std::string explorer = tmp.child("bin\\explorer.exe");
    Result r = wintest::start(explorer, {"spawn", zarnExe(), "--help"});
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(firstLine(r.out).substr(0, 18), "zarn commit hash: ");
    EXPECT_EQ(r.out, firstLine(r.out));
    EXPECT_EQ(r.err,
              "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n");
}

} // namespace
} // namespace zarn
