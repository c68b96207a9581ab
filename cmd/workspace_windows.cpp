#include "cmd/workspace.h"

#include "cli/system.h"

namespace zarn {

// USERPROFILE is taken as it stands: neither tested for existence nor cleaned until joined.
HomeDirectory homeDirectory() {
    std::optional<std::string> home = cli::getEnv("USERPROFILE");
    if (!home || home->empty())
        return {"", "%userprofile% is not defined"};
    return {*home, std::nullopt};
}

} // namespace zarn
