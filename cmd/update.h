// Platform pieces of zarn update.
#pragma once

#include <optional>
#include <string>

namespace zarn::platform {

struct TempFile {
    std::string path;
    std::optional<std::string> error;
};

// A new, uniquely named, empty file in the system's temporary directory that only the current
// user can write.
TempFile createTempFile();

void removeFile(const std::string& path);

struct Digest {
    std::string hex; // 64 lower-case hexadecimal digits
    std::optional<std::string> error;
};

// SHA-256 of the file's bytes, from the platform's own crypto library.
Digest sha256File(const std::string& path);

} // namespace zarn::platform
