#include "cli/output.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

AppendResult appendToFile(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return {};
    AppendResult result{true, std::nullopt};
    // One write keeps the line whole among concurrent writers; go on only after a short write.
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            result.writeError = "write " + path + ": " + std::strerror(n < 0 ? errno : EIO);
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return result;
}

} // namespace cli
