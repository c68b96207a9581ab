/*
 * Runs the Python HTTPS git server as a child process, learns its port from the first line it
 * prints, and stops it with SIGTERM when the GitServer is destroyed. Helpers run external tools
 * through the harness, which turns any nonzero status into an exception carrying the tool's
 * output. commit writes directly into the server's bare repositories with git fast-import.
 * writeClientConfig points git and curl at a given local port, and ClosedPort supplies a port that
 * refuses connections.
 */
#include "tests/workflows/git_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarn::test {
namespace {

// Where the server keeps the file it serves at the installer script URL.
constexpr std::string_view servedInstaller =
    "/files/vesK/vesk-devtools/raw/branch/master/install.sh";

// Strips only trailing newlines and spaces, e.g. "/usr/bin/git\n" becomes "/usr/bin/git".
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

std::string fixtureZarnPath() {
    return ZARN_FIXTURE_BINARY;
}

// Returns stdout untrimmed, so callers either compare it with a trailing "\n" or trim it
// themselves.
std::string tool(const std::string& program, std::vector<std::string> args) {
    Result r = run({.args = std::move(args), .program = program});
    if (r.status != 0)
        throw std::runtime_error(program + " failed with status " + std::to_string(r.status) +
                                 ": " + r.out + r.err);
    return r.out;
}

// name is passed as $1, with "sh" filling $0, rather than spliced into the script, so its
// characters cannot change the command. If name is not found, command -v fails and tool throws.
std::string which(const std::string& name) {
    return trimmed(tool("/bin/sh", {"-c", "command -v \"$1\"", "sh", name}));
}

// The text goes through a file because sha256sum is run on a path; the first 64 characters of its
// output are the hex digest.
std::string sha256(const std::string& text) {
    TempDir dir;
    writeFile(dir.path() + "/data", text);
    return tool(which("sha256sum"), {dir.path() + "/data"}).substr(0, 64);
}

// Sorted so that comparisons do not depend on directory order; an empty directory gives an empty
// vector.
std::vector<std::string> listDirectory(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

GitServer::GitServer() {
    const std::string python = which("python3");
    // The state directory is both the server's argument and its HOME.
    std::vector<std::string> argStrings = {python, ZARN_GIT_SERVER, state_.path()};
    std::vector<std::string> envStrings = {"PATH=/usr/local/bin:/usr/bin:/bin", "LC_ALL=C",
                                           "HOME=" + state_.path()};
    // argv and envp point into argStrings and envStrings, so those vectors must outlive
    // posix_spawn.
    std::vector<char*> argv, envp;
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // O_CLOEXEC keeps the read end out of the child; the dup2 onto descriptor 1 gives the child a
    // copy without that flag.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server gets /dev/null as stdin.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, python.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start the git server: " + std::string(std::strerror(rc)));
    }
    // pid_ is set only after a successful spawn, so stop() does nothing when spawning failed.
    pid_ = pid;

    // The server prints its port once it accepts connections.
    std::string line;
    char c = 0;
    pollfd pfd{out[0], POLLIN, 0};
    // Reads one byte at a time until a newline, waiting up to 30 s for each byte. Because the
    // parent closed its write end, a server that exits silently gives EOF and ends the loop.
    while (line.find('\n') == std::string::npos) {
        if (::poll(&pfd, 1, 30000) <= 0 || ::read(out[0], &c, 1) != 1)
            break;
        line += c;
    }
    ::close(out[0]);
    // atoi ignores the trailing newline and gives 0 for an empty or non-numeric line, e.g. ""
    // becomes 0, which is reported as a failed start.
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
        // The destructor does not run when a constructor throws, so the child is stopped and
        // reaped here.
        stop();
        throw std::runtime_error("the git server did not come up");
    }
}

GitServer::~GitServer() {
    stop();
}

// Safe to call twice: pid_ becomes -1 after the first call. waitpid is retried when a signal
// interrupts it.
void GitServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

std::string GitServer::installerFile() const {
    return state_.path() + std::string(servedInstaller);
}

std::string GitServer::installerSource() {
    return readFile(ZARN_INSTALLER);
}

// Called from each test's SetUp, so a test that rewrote or removed the script does not affect the
// next test.
void GitServer::restoreInstaller() const {
    writeFile(installerFile(), installerSource());
}

std::string GitServer::bareRepository(std::string_view repo) const {
    return state_.path() + "/git/vesK/" + std::string(repo);
}

// Builds a fast-import stream: one commit on master with a fixed committer time, parent the
// current master tip, and one file replaced inline. Each "data" count is a byte length, e.g.
// "Change NEWS" gives "data 11".
std::string GitServer::commit(std::string_view repo, const std::string& file,
                              const std::string& text) const {
    TempDir dir;
    const std::string message = "Change " + file;
    writeFile(dir.path() + "/stream", "commit refs/heads/master\n"
                                      "committer Vesk Test <test@vesk.internal> 1700000100 +0000\n"
                                      "data " +
                                          std::to_string(message.size()) + "\n" + message + "\n" +
                                          "from refs/heads/master^0\n"
                                          "M 100644 inline " +
                                          file +
                                          "\n"
                                          "data " +
                                          std::to_string(text.size()) + "\n" + text + "\n");
    const std::string git = which("git");
    // The shell supplies the stdin redirection; all paths are passed as positional arguments.
    tool("/bin/sh", {"-c", "\"$1\" --git-dir \"$2\" fast-import --quiet <\"$3\"", "sh", git,
                     bareRepository(repo), dir.path() + "/stream"});
    // Reads back the new master tip, which is the id of the commit just written.
    return trimmed(tool(git, {"--git-dir", bareRepository(repo), "rev-parse", "master"}));
}

void writeClientConfig(const std::string& home, int port, const std::string& certificate) {
    const std::string local = "127.0.0.1:" + std::to_string(port);
    writeFile(home + "/.gitconfig", "[url \"https://" + local +
                                        "/\"]\n"
                                        "\tinsteadOf = https://git.vesk.internal/\n"
                                        "[http]\n"
                                        "\tsslCAInfo = " +
                                        certificate + "\n");
    // curl keeps the URL unchanged; connect-to only redirects the connection to host port 443 to
    // the local address.
    writeFile(home + "/.curlrc", "connect-to = git.vesk.internal:443:" + local +
                                     "\n"
                                     "cacert = " +
                                     certificate + "\n");
}

// Binding to port 0 lets the kernel pick a free loopback port, which getsockname then reads back.
// The socket never listens, so connections to it are refused while it stays bound.
ClosedPort::ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("cannot bind a port: " + std::string(std::strerror(errno)));
    port_ = ntohs(addr.sin_port);
}

// Closing the socket releases the port.
ClosedPort::~ClosedPort() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace zarn::test
