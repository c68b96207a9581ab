/*
 * localtime_s takes its arguments swapped and returns zero on success.
 */
#include "cmd/log.h"

namespace zarn::platform {

bool localTime(std::time_t when, std::tm& out) {
    return ::localtime_s(&out, &when) == 0;
}

} // namespace zarn::platform
