// The local HTTPS git server (git_server.py) for the workflow tests, and what the tests need
// around it.
//
// A suite starts one server in SetUpTestSuite and stops it in TearDownTestSuite. A test gives
// its home directory the client configuration for that server with connect(): the .gitconfig
// rewrites the server's address (https://git.vesk.internal/) to 127.0.0.1 and the server's port
// and trusts the server's fresh certificate, and the .curlrc connects curl there with the same
// trust. zarn itself is not changed: it still names https://git.vesk.internal in every command
// and log line.
#pragma once

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::test {

class GitServer {
public:
    // Starts the server; throws when it does not come up.
    GitServer();
    // Asks the server to stop (SIGTERM) and waits for it.
    ~GitServer();
    GitServer(const GitServer&) = delete;
    GitServer& operator=(const GitServer&) = delete;

    int port() const { return port_; }
    std::string certificate() const { return state_.path() + "/cert.pem"; }
    // The served installer script: rewrite it to serve another, remove it for a 404.
    std::string installerFile() const;
    // The original installer script, as the server serves it after restoreInstaller().
    static std::string installerSource();
    void restoreInstaller() const;
    std::string bareRepository(std::string_view repo) const;

    // Adds a commit to the server's copy of repo and returns its id.
    std::string commit(std::string_view repo, const std::string& file,
                       const std::string& text) const;

private:
    void stop();

    TempDir state_;
    int pid_ = -1;
    int port_ = 0;
};

// Writes .gitconfig and .curlrc into home so that git and curl reach port on 127.0.0.1 for
// https://git.vesk.internal and trust certificate.
void writeClientConfig(const std::string& home, int port, const std::string& certificate);

// A port on 127.0.0.1 that refuses connections: bound, never listening, held while it lives.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A suite sharing one server; each test starts from the original installer script.
class WithGitServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        try {
            server_ = new GitServer();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_, nullptr) << "no git server";
        server().restoreInstaller();
    }

    static const GitServer& server() { return *server_; }
    // Gives home the client configuration for this suite's server.
    static void connect(const std::string& home) {
        writeClientConfig(home, server().port(), server().certificate());
    }

private:
    static inline GitServer* server_ = nullptr;
};

// The four repositories, in the order every workflow visits them.
inline const std::vector<std::string> catalogue = {"vesk-devtools", "imagery", "quenra-runtime",
                                                   "handbook"};

inline std::string workspaceDir(const std::string& home, const std::string& repo) {
    return home + "/Projects/vesk/repos/" + repo;
}

// The zarn built with the installer digest of the server's script.
std::string fixtureZarnPath();
// Runs a helper program (git, sha256sum, ...) in the pinned environment and returns its
// standard output; throws when it fails.
std::string tool(const std::string& program, std::vector<std::string> args);
// SHA-256 of text, by coreutils' sha256sum.
std::string sha256(const std::string& text);
// The program that the pinned PATH gives for name, as zarn finds it.
std::string which(const std::string& name);
// Names in dir, sorted.
std::vector<std::string> listDirectory(const std::string& dir);

} // namespace zarn::test
