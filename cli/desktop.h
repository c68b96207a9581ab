// The desktop-start check: a console tool started by a double click from the desktop shell
// would flash a console window and vanish, so zarn says where to run it and stops instead.
// Only Windows has the check; elsewhere the parent is never known and nothing happens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

inline constexpr std::string_view desktopShellName = "explorer.exe";

inline constexpr std::string_view desktopStartMessage =
    "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";

// The executable file name (no directory) of this process's parent, or nothing when it cannot
// be found. Always nothing on systems without the check.
std::optional<std::string> parentProcessName();

// True when parentName is exactly the desktop shell's, compared byte for byte.
bool isDesktopShell(const std::optional<std::string>& parentName);

// When parentName is the desktop shell's: writes the message on standard error, waits five
// seconds for it to be read, and ends the process with status 1. Otherwise returns at once.
void desktopStartCheck(const std::optional<std::string>& parentName);

} // namespace cli
