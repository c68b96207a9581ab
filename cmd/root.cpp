#include "cmd/root.h"

#include "cmd/build_info.h"
#include "cmd/commands.h"

#include "cli/system.h"

#include <string>

namespace zarn {

// Placeholder dispatch until the command-line layer lands.
void Execute() {
    cli::write(cli::Stream::out, {"zarn commit hash: ", revision(), "\n"});
    const std::vector<std::string>& args = cli::processArguments();
    if (args.empty())
        return;
    if (args[0] == "init")
        init();
    else if (args[0] == "fetch")
        fetch();
    else if (args[0] == "update")
        update();
    else
        cli::exitProcess(1);
}

} // namespace zarn
