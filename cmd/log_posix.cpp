/*
 * Fills out with local time through the reentrant localtime_r.
 */
#include "cmd/log.h"

namespace zarn::platform {

bool localTime(std::time_t when, std::tm& out) {
    return ::localtime_r(&when, &out) != nullptr;
}

} // namespace zarn::platform
