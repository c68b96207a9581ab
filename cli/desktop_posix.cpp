#include "cli/desktop.h"

namespace cli {

// No desktop shell starts console tools by a double click here.
std::optional<std::string> parentProcessName() {
    return std::nullopt;
}

} // namespace cli
