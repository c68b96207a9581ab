// The root command and the entry of every run.
#include "cmd/root.h"

#include "cmd/build_info.h"
#include "cmd/commands.h"
#include "cmd/workspace.h"

#include "cli/desktop.h"
#include "cli/output.h"
#include "cli/run.h"
#include "cli/system.h"

#include <string>

namespace zarn {

cli::Command rootCmd({
    .use = "zarn",
    .shortDescription = std::string("zarn - vesK developer interface\n").append(devtoolsUrl()),
});

namespace {

// Assembles the tree in a fixed order, once per process.
void registerCommands() {
    rootCmd.addCommand(fetchCmd);
    rootCmd.addCommand(initCmd);
    rootCmd.flags().addBool("toggle", 't', "Help message for toggle"); // accepted, read by nobody
    rootCmd.addCommand(updateCmd);
}

} // namespace

void Execute() {
    registerCommands();
    // The banner comes first on standard output, lazily: a completion reply or a completion
    // script is read by a shell, which must not see it.
    std::string banner = "zarn commit hash: ";
    banner.append(revision()).append("\n");
    cli::Output output(cli::processIo(), std::move(banner));

    // Windows: a start from the desktop shell ends the run here, after the banner and before the
    // command line is looked at.
    const std::optional<std::string> parent = cli::parentProcessName();
    if (cli::isDesktopShell(parent))
        output.flushPreamble();
    cli::desktopStartCheck(parent);

    if (cli::execute(rootCmd, cli::processArguments(), output) == cli::Outcome::error)
        cli::exitProcess(1);
}

} // namespace zarn
