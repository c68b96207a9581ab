// zarn fetch through real git against the local HTTPS server. Where git's text varies (commit
// ids, connection times) it is normalised first; the rest is compared whole.
#include "tests/workflows/git_server.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace zarn::test {
namespace {

// Fixture for the fetch tests: it builds a workspace and rebuilds, per repository, the exact
// command lines zarn logs, so that whole stderr texts can be compared.
class Fetch : public WithGitServer {
protected:
    // A workspace as init leaves it, cloned from the server's files directly (faster than
    // over HTTPS), with the project's address as origin.
    void makeWorkspace(const std::string& home) const {
        connect(home);
        for (const std::string& repo : catalogue) {
            const std::string dir = workspaceDir(home, repo);
            // A clone from a filesystem path records that path as origin, which is why the next
            // step resets the URL.
            tool(git, {"clone", "--quiet", server().bareRepository(repo), dir});
            tool(git, {"-C", dir, "remote", "set-url", "origin",
                       "https://git.vesk.internal/vesK/" + repo});
        }
    }

    // This must match zarn's logged text character for character, e.g. "<git> -C
    // <home>/Projects/vesk/repos/handbook fetch", because stderr is compared whole.
    std::string fetchCommand(const std::string& home, const std::string& repo) const {
        return git + " -C " + workspaceDir(home, repo) + " fetch";
    }
    // This is the clone zarn tries after a failed fetch. It names the project's address, not the
    // local one, since the rewrite happens only inside git.
    std::string cloneCommand(const std::string& home, const std::string& repo) const {
        return git + " clone https://git.vesk.internal/vesK/" + repo + " " +
               workspaceDir(home, repo);
    }

    // Resolved through the pinned PATH, so it is the same path that zarn prints in its log lines.
    const std::string git = which("git");
};

// Only imagery gets a new commit, so only imagery's fetch prints a "From" block; the other
// repositories add only blank lines.
TEST_F(Fetch, BringsNewCommitsAndSaysNothingWhenThereAreNone) {
    TempDir home;
    makeWorkspace(home.path());
    // commit returns the server's new tip, which is used later to check that origin/master moved
    // exactly there.
    const std::string head = server().commit("imagery", "NEWS", "new imagery\n");

    Result r = run({.args = {"fetch"}, .home = home.path()});
    // git reports the ref it moved, with abbreviated ids and column padding of its own.
    const std::string out = std::regex_replace(
        r.out, std::regex("\n +[0-9a-f]+\\.\\.[0-9a-f]+ +master +-> origin/master\n"),
        "\n<old>..<new> master -> origin/master\n");
    EXPECT_EQ(out, banner() +
                       "fetch called\n\nFrom https://127.0.0.1:" + std::to_string(server().port()) +
                       "/vesK/imagery\n<old>..<new> master -> origin/master\n\n\n\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // rev-parse output keeps its trailing newline, hence head + "\n".
    EXPECT_EQ(tool(git, {"-C", workspaceDir(home.path(), "imagery"), "rev-parse", "origin/master"}),
              head + "\n");

    // With nothing left to fetch, each of the four repositories adds only "\n" after "fetch
    // called\n". Extra words after fetch must not change that output.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"fetch"}, {"fetch", "extra", "words"}}) {
        Result again = run({.args = args, .home = home.path()});
        EXPECT_EQ(again.out, banner() + "fetch called\n\n\n\n\n");
        EXPECT_EQ(again.err, "");
        EXPECT_EQ(again.status, 0);
    }
}

// Removing handbook makes `git -C <dir> fetch` exit 128. zarn logs that failure, falls back to a
// clone, and still exits 0.
TEST_F(Fetch, ClonesAMissingRepository) {
    TempDir home;
    makeWorkspace(home.path());
    const std::string handbook = workspaceDir(home.path(), "handbook");
    std::filesystem::remove_all(handbook);

    Result r = run({.args = {"fetch"}, .home = home.path()});
    // git's fatal message from the fetch appears under "Command failed", followed by the clone's
    // "Cloning into" line for the same directory.
    EXPECT_EQ(r.out, banner() + "fetch called\n\n\n\n" +
                         "Command failed: exit status 128\nfatal: cannot change to '" + handbook +
                         "': No such file or directory\n\n" + "Cloning into '" + handbook +
                         "'...\n\n");
    EXPECT_EQ(unstamped(r.err),
              "<stamp> Failed to run `" + fetchCommand(home.path(), "handbook") +
                  "` with err exit status 128\n<stamp> Attempting to clone handbook\n");
    EXPECT_EQ(r.status, 0);
    // The fresh clone's origin is the project's address, the same as the other workspaces.
    EXPECT_EQ(tool(git, {"-C", handbook, "config", "remote.origin.url"}),
              "https://git.vesk.internal/vesK/handbook\n");
}

// Every fetch fails to connect. Each fallback clone then fails too, because the directory still
// exists, so every repository gives two failures and the status is still 0.
TEST_F(Fetch, UnreachableServerReportsEveryFetchAndClone) {
    TempDir home;
    makeWorkspace(home.path());
    ClosedPort closed;
    // This overwrites the configuration that makeWorkspace wrote, so git now points at the refused
    // port; the workspaces were already cloned from disk.
    writeClientConfig(home.path(), closed.port(), server().certificate());

    Result r = run({.args = {"fetch"}, .home = home.path()});
    const std::string port = std::to_string(closed.port());
    std::string out = banner() + "fetch called\n";
    std::string err;
    for (const std::string& repo : catalogue) {
        out +=
            "Command failed: exit status 128\nfatal: unable to access 'https://127.0.0.1:" + port +
            "/vesK/" + repo + "/': Failed to connect to 127.0.0.1 port " + port +
            " after <n> ms: Couldn't connect to server\n\n" +
            "Command failed: exit status 128\nfatal: destination path '" +
            workspaceDir(home.path(), repo) + "' already exists and is not an empty directory.\n\n";
        err += "<stamp> Failed to run `" + fetchCommand(home.path(), repo) +
               "` with err exit status 128\n" + "<stamp> Attempting to clone " + repo + "\n" +
               "<stamp> Failed to run `" + cloneCommand(home.path(), repo) +
               "` with err exit status 128\n";
    }
    // curl reports how long the connection attempt took, which varies, so the number is replaced
    // before the whole output is compared.
    EXPECT_EQ(std::regex_replace(r.out, std::regex(" after [0-9]+ ms"), " after <n> ms"), out);
    EXPECT_EQ(unstamped(r.err), err);
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace zarn::test
