// The runner against small real children run by /bin/sh.
#include "cmd/runner.h"
#include "tests/harness.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn {
namespace {

// Runs fn with the process's standard output sent to a file, and returns what it wrote.
template <class Fn> std::string stdoutOf(Fn fn) {
    test::TempDir dir;
    const std::string path = dir.path() + "/out";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int saved = ::dup(1);
    ::dup2(file, 1);
    fn();
    ::dup2(saved, 1);
    ::close(saved);
    ::close(file);
    return test::readFile(path);
}

ChildCommand sh(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-c", script, "sh"};
    args.insert(args.end(), extra.begin(), extra.end());
    return makeCommand("sh", args);
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("PATH", "/usr/bin:/bin", 1); }
};

TEST_F(Runner, ReportsOfFinishedChildren) {
    struct Case {
        const char* script;
        const char* report;
        bool fails;
    } cases[] = {
        // Both streams share one pipe, so the bytes arrive in the order they were written.
        {"printf a; printf b >&2; printf c", "abc\n", false},
        {"exit 128", "Command failed: exit status 128\n\n", true},
        {"echo out; echo err >&2; exit 3", "Command failed: exit status 3\nout\nerr\n\n", true},
        // Standard input is at its end at once.
        {"cat; echo done", "done\n\n", false},
        // A background process holding the pipe keeps the run going until it lets go.
        {"(sleep 0.3; echo late) & echo early", "early\nlate\n\n", false},
        {"kill -KILL $$", "Command failed: signal: killed\n\n", true},
        {"kill -INT $$", "Command failed: signal: interrupt\n\n", true},
    };
    for (const Case& c : cases) {
        std::optional<std::string> err;
        EXPECT_EQ(stdoutOf([&] { err = runAndReport(sh(c.script)); }), c.report) << c.script;
        EXPECT_EQ(err.has_value(), c.fails) << c.script;
    }
}

TEST_F(Runner, ArgumentsArriveExactly) {
    const std::vector<std::string> args = {"a b", "", "\"q\"", "$HOME", "*", "back\\slash", "é"};
    ChildCommand command = sh("for a; do printf '[%s]' \"$a\"; done", args);
    RunResult result = run(command);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.output.str(), "[a b][][\"q\"][$HOME][*][back\\slash][é]");
    // The description names the found program and never quotes.
    EXPECT_EQ(describe(command),
              "/usr/bin/sh -c for a; do printf '[%s]' \"$a\"; done sh a b  \"q\" $HOME * "
              "back\\slash é");
}

TEST_F(Runner, ProgramSearch) {
    test::TempDir dir;
    const std::string tool = dir.path() + "/tool";
    test::writeFile(tool, "#!/bin/sh\necho tool ran\n");
    ::chmod(tool.c_str(), 0755);
    const std::string notExecutable = dir.path() + "/plain";
    test::writeFile(notExecutable, "");
    ::mkdir((dir.path() + "/adir").c_str(), 0755);

    ::setenv("PATH", ("/nonexistent:" + dir.path()).c_str(), 1);
    ChildCommand found = makeCommand("tool", {});
    EXPECT_EQ(found.path, tool);
    EXPECT_EQ(run(found).output.str(), "tool ran\n");

    struct Case {
        const char* path;
        const char* name;
        const char* error;
    } cases[] = {
        {"/usr/bin:/bin", "git-that-is-not-there",
         "exec: \"git-that-is-not-there\": executable file not found in $PATH"},
        {"", "sh", "exec: \"sh\": executable file not found in $PATH"},
        {":/usr/bin", "tool",
         "exec: \"tool\": cannot run executable found relative to current directory"},
        {".", "tool", "exec: \"tool\": cannot run executable found relative to current directory"},
    };
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    for (const Case& c : cases) {
        ::setenv("PATH", c.path, 1);
        ChildCommand command = makeCommand(c.name, {"x"});
        EXPECT_EQ(command.path, "") << c.path;
        EXPECT_EQ(command.lookupError, c.error) << c.path;
        EXPECT_EQ(describe(command), std::string(c.name) + " x");
        std::optional<std::string> err;
        EXPECT_EQ(stdoutOf([&] { err = runAndReport(command); }),
                  "Command failed: " + std::string(c.error) + "\n\n");
    }
    // Neither a file without execute permission nor a directory is a program.
    ::setenv("PATH", dir.path().c_str(), 1);
    EXPECT_EQ(makeCommand("plain", {}).path, "");
    EXPECT_EQ(makeCommand("adir", {}).path, "");
    ASSERT_EQ(::chdir("/"), 0);
}

TEST_F(Runner, StartFailure) {
    test::TempDir dir;
    const std::string bad = dir.path() + "/bad";
    test::writeFile(bad, "\x7f"
                         "ELF not really");
    ::chmod(bad.c_str(), 0755);
    ::setenv("PATH", dir.path().c_str(), 1);
    ChildCommand command = makeCommand("bad", {});
    EXPECT_EQ(run(command).error, "fork/exec " + bad + ": Exec format error");
}

TEST_F(Runner, ChildStartsClean) {
    // Nothing of zarn's open files, ignored signals or blocked signals reaches a child.
    const int leaked = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 3);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigprocmask(SIG_BLOCK, &block, &old);

    // Both children read their own state, with builtins only or directly after the exec, so
    // nothing another process does meanwhile shows.
    RunResult fds = run(sh("i=0; while [ $i -lt 256 ]; do [ -e /proc/self/fd/$i ] && "
                           "printf '%s ' $i; i=$((i + 1)); done"));
    RunResult signals = run(makeCommand("grep", {"-E", "^Sig(Ign|Blk)", "/proc/self/status"}));
    sigprocmask(SIG_SETMASK, &old, nullptr);
    ::close(leaked);
    EXPECT_FALSE(fds.error);
    EXPECT_EQ(fds.output.str(), "0 1 2 ");
    EXPECT_FALSE(signals.error);
    EXPECT_EQ(signals.output.str(), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST(ExitStatus, Text) {
    EXPECT_EQ(exitStatusText(1), "exit status 1");
    EXPECT_EQ(exitStatusText(128), "exit status 128");
    EXPECT_EQ(exitStatusText(65535), "exit status 65535");
    EXPECT_EQ(exitStatusText(65536), "exit status 0x10000");
    EXPECT_EQ(exitStatusText(0xc0000005u), "exit status 0xc0000005");
}

TEST_F(Runner, LargeOutputIsKeptWhole) {
    RunResult result = run(sh("head -c 5000000 /dev/zero | tr '\\0' x; printf end"));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.output.size(), 5000003u);
    const std::string all = result.output.str();
    EXPECT_EQ(all.find_first_not_of('x'), 5000000u);
    EXPECT_EQ(all.substr(5000000), "end");
}

} // namespace
} // namespace zarn
