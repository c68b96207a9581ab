// POSIX side of the runner: search along PATH, posix_spawn, one pipe for both output streams.
#include "cmd/runner.h"

#include "cli/system.h"
#include "cli/text.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarn {
namespace {

// The running child and the first interrupt seen, for the signal handler.
volatile sig_atomic_t childPid = 0;
volatile sig_atomic_t interruptSignal = 0;

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string signalName(int sig) {
    // strsignal in the C locale, with a lower-case first letter: "killed", "interrupt".
    std::string name = strsignal(sig);
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        name[0] = static_cast<char>(name[0] - 'A' + 'a');
    return name;
}

bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// In the forked child: the child starts with default dispositions for every signal (the C
// library's own internal ones included, which its sigaction refuses to touch), an empty signal
// mask, standard input from the null device, both output streams on the pipe, and no other
// open file of zarn's. Only system calls here.
[[noreturn]] void startChild(const char* path, char* const argv[], int output, int report) {
    struct KernelSigaction {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        unsigned long mask;
    } dfl{SIG_DFL, 0, nullptr, 0};
    for (int sig = 1; sig <= 64; ++sig)
        ::syscall(SYS_rt_sigaction, sig, &dfl, nullptr, sizeof dfl.mask);
    unsigned long none = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);

    // Keep the report pipe at 3 so that everything above it can go.
    if (output == 3)
        output = ::fcntl(output, F_DUPFD, 4);
    if (report != 3) {
        ::dup3(report, 3, O_CLOEXEC);
        report = 3;
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0) {
        const int err = errno;
        (void)!::write(report, &err, sizeof err);
        ::_exit(127);
    }
    ::closefrom(4);
    ::execve(path, argv, environ);
    const int err = errno;
    (void)!::write(report, &err, sizeof err);
    ::_exit(127);
}

} // namespace

namespace platform {

char* allocateChunk(std::size_t size) {
    constexpr std::size_t hugePage = 2 * 1024 * 1024;
    if (size < hugePage)
        return new char[size];
    // Map one large page more than asked and trim, so the chunk starts on a large-page boundary.
    void* raw = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::size_t tail = start + size + hugePage - (aligned + size))
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}

void releaseChunk(char* p, std::size_t size) {
    if (size < 2 * 1024 * 1024)
        delete[] p;
    else
        ::munmap(p, size);
}

Found findExecutable(const std::string& name) {
    const std::string quoted = "exec: " + cli::quote(name) + ": ";
    if (name.find('/') != std::string::npos) {
        if (isExecutableFile(name))
            return {name, ""};
        return {"", quoted + std::strerror(errno)};
    }
    const std::string path = cli::getEnv("PATH").value_or("");
    std::size_t start = 0;
    while (!path.empty() && start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        // An empty entry names the current directory.
        std::string candidate =
            (end > start ? path.substr(start, end - start) : std::string(".")) + "/" + name;
        if (isExecutableFile(candidate)) {
            // A program found through a relative entry depends on where zarn was started.
            if (candidate[0] != '/')
                return {"", quoted + "cannot run executable found relative to current directory"};
            return {candidate, ""};
        }
        start = end + 1;
    }
    return {"", quoted + "executable file not found in $PATH"};
}

std::optional<std::string> runChild(const ChildCommand& command, Capture& out) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return "pipe: " + std::string(std::strerror(errno));
    Fd readEnd(fds[0]), writeEnd(fds[1]);
    // A larger pipe lets a chatty child write more between reads: fewer switches between the two.
    // The system may refuse; the default size works too.
    ::fcntl(readEnd.get(), F_SETPIPE_SZ, 1024 * 1024);

    int reportFds[2];
    if (::pipe2(reportFds, O_CLOEXEC) != 0)
        return "pipe: " + std::string(std::strerror(errno));
    Fd reportRead(reportFds[0]), reportWrite(reportFds[1]);

    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<char*> argv;
    argv.reserve(command.args.size() + 2);
    argv.push_back(const_cast<char*>(command.name.c_str()));
    for (const std::string& arg : command.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // An interrupt that arrives while the child is being started is held until the child is
    // known, then passed on, so that none falls between the two.
    sigset_t interrupts, saved;
    sigemptyset(&interrupts);
    for (int sig : interruptSignals)
        sigaddset(&interrupts, sig);
    ::sigprocmask(SIG_BLOCK, &interrupts, &saved);
    const pid_t pid = ::fork();
    if (pid == 0)
        startChild(command.path.c_str(), argv.data(), writeEnd.get(), reportWrite.get());
    const int forkErrno = errno;
    if (pid > 0) {
        childPid = pid;
        if (interruptSignal != 0)
            ::kill(pid, interruptSignal);
    }
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0)
        return "fork/exec " + command.path + ": " + std::strerror(forkErrno);

    writeEnd.reset();
    reportWrite.reset();

    // The report pipe closes on a successful exec; otherwise it carries exec's errno.
    int execErrno = 0;
    ssize_t got;
    while ((got = ::read(reportRead.get(), &execErrno, sizeof execErrno)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execErrno)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        childPid = 0;
        return "fork/exec " + command.path + ": " + std::strerror(execErrno);
    }

    std::optional<std::string> readError;
    for (;;) {
        std::span<char> room = out.spare();
        ssize_t n = ::read(readEnd.get(), room.data(), room.size());
        if (n > 0) {
            out.commit(static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            readError = "read: " + std::string(std::strerror(errno));
            break;
        }
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    childPid = 0;

    if (WIFSIGNALED(status)) {
        std::string text = "signal: " + signalName(WTERMSIG(status));
        if (WCOREDUMP(status))
            text += " (core dumped)";
        return text;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return exitStatusText(static_cast<std::uint32_t>(WEXITSTATUS(status)));
    return readError;
}

} // namespace platform

namespace {

void onInterrupt(int sig, siginfo_t* info, void*) {
    if (interruptSignal == 0)
        interruptSignal = sig;
    // A terminal sends its interrupt to the whole foreground group, the child included; a
    // request sent by a process to zarn alone is passed on to the child.
    const pid_t child = childPid;
    if (child > 0 && info != nullptr && info->si_code <= 0)
        ::kill(child, sig);
}

} // namespace

struct InterruptScope::Saved {
    struct sigaction old[std::size(interruptSignals)];
};

InterruptScope::InterruptScope() : saved_(std::make_unique<Saved>()) {
    interruptSignal = 0;
    struct sigaction sa {};
    sa.sa_sigaction = onInterrupt;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < std::size(interruptSignals); ++i)
        ::sigaction(interruptSignals[i], &sa, &saved_->old[i]);
}

InterruptScope::~InterruptScope() {
    interruptSignal = 0;
    for (std::size_t i = 0; i < std::size(interruptSignals); ++i)
        ::sigaction(interruptSignals[i], &saved_->old[i], nullptr);
}

bool InterruptScope::interrupted() const {
    return interruptSignal != 0;
}

} // namespace zarn
