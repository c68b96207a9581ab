/*
 * Runs a program, by default the built zarn, as a child with a pinned environment, and captures
 * its standard output, standard error and exit status separately. start builds the environment and
 * argument vectors, then spawns the child with standard input on /dev/null and both output streams
 * on pipes. It drains both pipes with poll until each reaches end of file, and only then reaps the
 * child. With a callback, the child leads its own process group and the callback runs on a second
 * thread, joined after the child is reaped. TempDir supplies the throwaway home, and the other
 * helpers compare output and handle files.
 */
#include "tests/harness.h"

#include "cmd/build_info.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zarn::test {

std::string zarnPath() {
    // ZARN_TEST_BINARY is a compile-time definition, so the path is fixed when the tests are
    // built.
    return ZARN_TEST_BINARY;
}

std::string banner() {
    return "zarn commit hash: " + std::string(revision()) + "\n";
}

std::string unstamped(std::string err) {
    // The group keeps a preceding line break, and $1 puts it back, so "x\n" followed by a stamp
    // and "msg" becomes "x\n<stamp> msg". A stamp that is not at the start of a line is left as it
    // is.
    static const std::regex stamp(R"((^|\n)\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )");
    return std::regex_replace(err, stamp, "$1<stamp> ");
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarn-test-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX in place, so it needs the string's own writable
    // buffer; on failure the errno text goes into the exception.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload of remove_all reports failure instead of throwing, so the destructor
    // cannot throw.
    std::error_code ec;
    // Tests may leave read-only git objects behind; remove_all copes with those.
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    // An existing file is truncated first; failures to open or write are not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

namespace {

Result start(const Invocation& invocation, const std::function<void(int pid)>* whileRunning) {
    // The TempDir lives until start returns, which is after the child has been reaped, so the
    // fresh home is removed only once the program is done with it.
    std::optional<TempDir> ownHome;
    std::string home = invocation.home;
    if (home.empty()) {
        ownHome.emplace();
        home = ownHome->path();
    }

    std::map<std::string, std::string> env = {
        {"HOME", home}, {"LC_ALL", "C"}, {"TZ", "UTC"}, {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
    // Entries from invocation.env replace pinned values of the same name; unset runs afterwards,
    // so it wins over both.
    for (const auto& [name, value] : invocation.env)
        env[name] = value;
    for (const std::string& name : invocation.unset)
        env.erase(name);

    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into envStrings, which is not changed again, so the pointers stay valid through
    // posix_spawn.
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string program = invocation.program.empty() ? zarnPath() : invocation.program;
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), invocation.args.begin(), invocation.args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; dup2 onto descriptors 1 and 2
    // clears the flag on the copies the child does use.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as input, a child that reads standard input sees end of file at once rather
    // than waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions,
                                         (invocation.cwd.empty() ? home : invocation.cwd).c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (whileRunning) {
        // Process group 0 means the child's own pid, so kill(-pid) reaches the child and its
        // descendants but not the test runner.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, which is why rc is passed to
    // strerror.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent's write ends are closed before this check, so the read ends see end of file once
    // the child and anything holding its pipes exit.
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }

    std::thread during;
    if (whileRunning)
        during = std::thread(*whileRunning, static_cast<int>(pid));

    Result result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buf[65536];
    // Both pipes are read as data arrives, so a child filling one pipe never blocks while the
    // harness waits on the other; open counts streams not yet at end of file.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // A descriptor of -1 makes poll ignore that entry, so a closed stream is not
                // polled again.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // The child is reaped only after both pipes have closed, and waitpid is retried when a signal
    // interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Joining after the child has ended gives the documented order: run returns once the program
    // and whileRunning are both finished.
    if (during.joinable())
        during.join();
    // For example, a child killed by signal 9 gets status 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace

Result run(const Invocation& invocation) {
    return start(invocation, nullptr);
}

Result run(const Invocation& invocation, const std::function<void(int pid)>& whileRunning) {
    return start(invocation, &whileRunning);
}

} // namespace zarn::test
