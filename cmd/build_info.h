// The settings recorded when the program was built, as key/value pairs in recording order.
// The build revision is the value of the key "vcs.revision"; see revision().
#pragma once

#include <cstddef>
#include <string_view>

namespace zarn {

struct BuildSetting {
    const char* key;
    const char* value;
};

extern const BuildSetting buildSettings[];
extern const std::size_t buildSettingCount;

// The source revision this program was built from: the last "vcs.revision" setting, or the
// empty text when the build recorded none (a build from a source archive).
std::string_view revision();

} // namespace zarn
