/*
 * Looks up the build revision among the recorded build settings.
 */
#include "cmd/build_info.h"

#include <cstring>

namespace zarn {

std::string_view revision() {
    std::string_view found;
    // Keeps scanning after a match, so the last one wins.
    for (std::size_t i = 0; i < buildSettingCount; ++i)
        if (std::strcmp(buildSettings[i].key, "vcs.revision") == 0)
            found = buildSettings[i].value;
    return found;
}

} // namespace zarn
