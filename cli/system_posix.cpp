/*
 * Implements the process facilities on POSIX. startProcess stores the arguments in a file-local
 * vector that processArguments returns afterwards. write hands all non-empty pieces to writev,
 * calling it again after each partial write.
 */
#include "cli/system.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace cli {
namespace {
std::vector<std::string> arguments;
}

void startProcess(int argc, char** argv) {
    // argv[0] is skipped when present; with argc 0 the list is empty.
    arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    // With SIGPIPE ignored, writing to a closed pipe fails with EPIPE, which write below reports,
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
}

const std::vector<std::string>& processArguments() {
    return arguments;
}

std::optional<std::string> write(Stream stream, std::span<const std::string_view> pieces) {
    const int fd = stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO;
    std::vector<iovec> iov;
    iov.reserve(pieces.size());
    // Empty pieces are skipped, so writev never sees a zero-length entry and all-empty input makes
    // no call.
    for (std::string_view p : pieces)
        if (!p.empty())
            iov.push_back({const_cast<char*>(p.data()), p.size()});

    // writev takes at most IOV_MAX pieces and may write less than asked; go on from where it
    // stopped.
    std::size_t first = 0;
    while (first < iov.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(iov.size() - first, IOV_MAX));
        ssize_t n = ::writev(fd, &iov[first], count);
        if (n < 0) {
            // An interrupted call is retried from the same position.
            if (errno == EINTR)
                continue;
            return std::string(stream == Stream::out ? "write /dev/stdout: "
                                                     : "write /dev/stderr: ") +
                   std::strerror(errno);
        }
        // Example: pieces of 5 and 3 bytes with n = 6: the first is used up (done becomes 1) and
        // the second is advanced by 1 to its last 2 bytes.
        auto done = static_cast<std::size_t>(n);
        while (first < iov.size() && done >= iov[first].iov_len)
            done -= iov[first++].iov_len;
        if (first < iov.size()) {
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + done;
            iov[first].iov_len -= done;
        }
    }
    return std::nullopt;
}

std::optional<std::string> getEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void exitProcess(int status) {
    // std::exit runs atexit handlers and static destructors before the process ends.
    std::exit(status);
}

} // namespace cli
