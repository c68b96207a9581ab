// zarn update through real curl and bash against the local HTTPS server, run by the zarn built
// with the digest of the server's installer script. TMPDIR is a directory of the test's own, so
// that "the temporary file is gone" means "the directory is empty again".
#include "tests/workflows/git_server.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace zarn::test {
namespace {

const std::string url = "https://git.vesk.internal/vesK/vesk-devtools/raw/branch/master/install.sh";
const std::string scriptOut = "vesk installer: nothing to install from the local test server\n";
const std::string success = "Success; updated zarn to latest jenkins build";

std::string regexEscaped(const std::string& text) {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

class Update : public WithGitServer {
protected:
    void SetUp() override {
        WithGitServer::SetUp();
        if (!HasFatalFailure())
            connect(home.path());
    }

    Result update(std::vector<std::pair<std::string, std::string>> env = {},
                  std::string program = fixtureZarnPath()) {
        env.emplace_back("TMPDIR", tmp.path());
        return run({.args = {"update"}, .env = env, .program = program, .home = home.path()});
    }

    // The temporary file's path becomes <temp>, curl's progress meter <progress>.
    std::string normalised(const std::string& text) const {
        std::string s =
            std::regex_replace(text, std::regex(regexEscaped(tmp.path()) + "/[^ \n/]+"), "<temp>");
        return std::regex_replace(s, std::regex("  % Total[^\n]*\n[^\n]*Dload[^\n]*\n[^\n]*\n"),
                                  "<progress>\n");
    }

    // What the installer script recorded: one line per run, "<path> <mode>".
    std::string installerRuns() const { return readFile(home.path() + "/installer-ran"); }

    TempDir home, tmp;
    const std::string curl = which("curl");
    const std::string bash = which("bash");
};

TEST_F(Update, RunsTheCheckedScriptFromAPrivateTemporaryFile) {
    Result r = update();
    EXPECT_EQ(normalised(r.out), banner() + "<progress>\n\n" + scriptOut + "\n" + success);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    // The script ran once, from a file in TMPDIR that only its owner could write, now gone.
    std::smatch m;
    const std::string runs = installerRuns();
    ASSERT_TRUE(
        std::regex_match(runs, m, std::regex(regexEscaped(tmp.path()) + "/[^/\n]+ ([0-7]+)\n")))
        << runs;
    EXPECT_EQ(std::stoi(m[1], nullptr, 8) & 022, 0) << m[1];
    EXPECT_EQ(listDirectory(tmp.path()), std::vector<std::string>{});
}

TEST_F(Update, RefusesAScriptWithAnotherDigest) {
    const std::string tampered = GitServer::installerSource() + "echo tampered\n";
    struct Case {
        const char* name;
        std::string program;
        std::string served;
        std::string expected, got;
    } cases[] = {
        // The shipped build carries no digest and accepts no script at all.
        {"shipped build", zarnPath(), GitServer::installerSource(), "", ZARN_FIXTURE_DIGEST},
        {"tampered script", fixtureZarnPath(), tampered, ZARN_FIXTURE_DIGEST, sha256(tampered)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(server().installerFile(), c.served);
        Result r = update({}, c.program);
        EXPECT_EQ(normalised(r.out), banner() + "<progress>\n\n");
        EXPECT_EQ(unstamped(r.err), "<stamp> installer script digest mismatch: expected \"" +
                                        c.expected + "\", got \"" + c.got +
                                        "\"; the script was not run\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(installerRuns(), "");
        EXPECT_EQ(listDirectory(tmp.path()), std::vector<std::string>{});
    }
}

TEST_F(Update, HttpErrorStopsBeforeAnythingRuns) {
    std::filesystem::remove(server().installerFile());
    Result r = update();
    EXPECT_EQ(normalised(r.out), banner() + "Command failed: exit status 22\n<progress>\n"
                                            "curl: (22) The requested URL returned error: 404\n\n");
    EXPECT_EQ(unstamped(normalised(r.err)), "<stamp> failed to run " + curl +
                                                " --fail --output <temp> " + url +
                                                " with err exit status 22\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(installerRuns(), "");
    EXPECT_EQ(listDirectory(tmp.path()), std::vector<std::string>{});
}

TEST_F(Update, FailingScript) {
    Result r = update({{"INSTALL_EXIT", "3"}});
    EXPECT_EQ(normalised(r.out),
              banner() + "<progress>\n\n" + "Command failed: exit status 3\n" + scriptOut + "\n");
    EXPECT_EQ(unstamped(normalised(r.err)),
              "<stamp> failed to run " + bash + " <temp> with err exit status 3\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(installerRuns(), "");
    EXPECT_EQ(listDirectory(tmp.path()), std::vector<std::string>{});
}

TEST_F(Update, MissingCurlOrBash) {
    struct Case {
        const char* missing;
        const char* present;
        std::string out, err;
    } cases[] = {
        {"curl", "bash", "",
         "failed to run curl --fail --output <temp> " + url +
             " with err exec: \"curl\": executable file not found in $PATH\n"},
        {"bash", "curl", "<progress>\n\n",
         "failed to run bash <temp> with err exec: \"bash\": executable file not found in $PATH\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        TempDir only;
        std::filesystem::create_symlink(which(c.present), only.path() + "/" + c.present);
        Result r = update({{"PATH", only.path()}});
        EXPECT_EQ(normalised(r.out), banner() + c.out + "Command failed: exec: \"" + c.missing +
                                         "\": executable file not found in $PATH\n\n");
        EXPECT_EQ(unstamped(normalised(r.err)), "<stamp> " + c.err);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(installerRuns(), "");
        EXPECT_EQ(listDirectory(tmp.path()), std::vector<std::string>{});
    }
}

// A stand-in for curl or bash that waits to be interrupted, then finishes its own way: it
// records the signal and whether the temporary file was still there, and ends with status 0.
// The curl stand-in even delivers the genuine script, so only zarn's own stop keeps it from
// running.
std::string standIn(const std::string& name) {
    std::string text = R"(#!/bin/sh
file="@FILE@"
handled() {
  kill "$sleeper" 2>/dev/null
  if [ -f "$file" ]; then state=present; else state=absent; fi
  echo "$1 $state" >>"$MARKS/handled"
  @FINISH@
  echo "@NAME@ stand-in stopped by $1"
  exit 0
}
trap 'handled INT' INT
trap 'handled TERM' TERM
trap 'handled HUP' HUP
sleep 20 >/dev/null 2>&1 &
sleeper=$!
: >"$MARKS/started"
wait "$sleeper"
echo "@NAME@ stand-in was not interrupted"
)";
    const bool curl = name == "curl";
    const std::pair<std::string, std::string> fills[] = {
        {"@FILE@", curl ? "$3" : "$1"},
        {"@FINISH@", curl ? "cp \"$INSTALLER\" \"$file\"" : ":"},
        {"@NAME@", name},
    };
    for (const auto& [mark, fill] : fills)
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), fill);
    return text;
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 2000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(Update, InterruptWhileAChildRuns) {
    struct Case {
        const char* child;
        int signal;
        const char* name;
        bool group; // the whole process group, as a terminal's Ctrl-C
    } cases[] = {
        {"curl", SIGINT, "INT", false}, {"curl", SIGTERM, "TERM", false},
        {"curl", SIGHUP, "HUP", false}, {"bash", SIGTERM, "TERM", false},
        {"bash", SIGINT, "INT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.child) + " " + c.name +
                     (c.group ? " to the group" : " to zarn"));
        TempDir fakes, marks, tmpdir;
        writeFile(fakes.path() + "/" + c.child, standIn(c.child));
        std::filesystem::permissions(fakes.path() + "/" + c.child,
                                     std::filesystem::perms::owner_all);

        Result r = run({.args = {"update"},
                        .env = {{"PATH", fakes.path() + ":/usr/local/bin:/usr/bin:/bin"},
                                {"TMPDIR", tmpdir.path()},
                                {"MARKS", marks.path()},
                                {"INSTALLER", ZARN_INSTALLER}},
                        .program = fixtureZarnPath(),
                        .home = home.path()},
                       [&](int pid) {
                           if (waitForFile(marks.path() + "/started"))
                               ::kill(c.group ? -pid : pid, c.signal);
                       });
        EXPECT_TRUE(std::filesystem::exists(marks.path() + "/started"))
            << "the stand-in never started";
        // The child handled the signal while its file was still there, zarn waited for it and
        // then stopped with the file gone and nothing installed.
        const std::string handled = readFile(marks.path() + "/handled");
        EXPECT_EQ(handled.substr(0, handled.find('\n')), std::string(c.name) + " present");
        EXPECT_NE(r.out.find(std::string(c.child) + " stand-in stopped by " + c.name + "\n"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find(success), std::string::npos);
        EXPECT_EQ(unstamped(r.err), "<stamp> update interrupted; nothing was installed by zarn\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(installerRuns(), "");
        EXPECT_EQ(listDirectory(tmpdir.path()), std::vector<std::string>{});
    }
}

} // namespace
} // namespace zarn::test
