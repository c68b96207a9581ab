#include "cli/desktop.h"

#include "cli/system.h"

#include <chrono>
#include <thread>

namespace cli {

bool isDesktopShell(const std::optional<std::string>& parentName) {
    return parentName && *parentName == desktopShellName;
}

void desktopStartCheck(const std::optional<std::string>& parentName) {
    if (!isDesktopShell(parentName))
        return;
    write(Stream::err, desktopStartMessage);
    // The console window closes with the process; leave time to read the message.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    exitProcess(1);
}

} // namespace cli
