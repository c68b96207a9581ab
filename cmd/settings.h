// The two settings supplied with the build (see the README for how to set them).
#pragma once

#include <string_view>

namespace zarn::settings {

// "https://" and the host name of the project's git server, no trailing "/".
extern const std::string_view serverBaseUrl;

// SHA-256 of the accepted installer script, 64 lower-case hex digits; empty accepts none.
extern const std::string_view installerDigest;

} // namespace zarn::settings
