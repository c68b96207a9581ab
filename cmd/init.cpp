// zarn init: create the workspace and clone every repository into it.
#include "cmd/commands.h"
#include "cmd/log.h"
#include "cmd/runner.h"
#include "cmd/workspace.h"

#include "cli/system.h"

#include <string>
#include <vector>

namespace zarn {
namespace {

void makeDirectories() {
    const std::string home = requireHomeDirectory();
    const std::vector<std::string> dirs = {workspaceRoot(home)};
    for (const std::string& dir : dirs)
        if (std::optional<std::string> err = makeDirectoryAll(dir))
            log("Failed to create `" + dir + "` with err `" + *err + "`");
}

void clone() {
    const std::string home = requireHomeDirectory();
    // Every command is made (and git searched for) before the first one runs.
    std::vector<ChildCommand> commands;
    for (std::string_view repo : repos)
        commands.push_back(
            makeCommand("git", {"clone", repositoryUrl(repo), repositoryDirectory(home, repo)}));
    for (const ChildCommand& command : commands) {
        if (std::optional<std::string> err = runAndReport(command)) {
            log("Failed to run `" + describe(command) + "` with err " + *err);
            log("note that if you are trying to pull changes instead of new copies of each "
                "repository, you must run `zarn fetch`, not `zarn init`.");
        }
    }
}

} // namespace

void init() {
    cli::write(cli::Stream::out, "making dirs\n");
    makeDirectories();
    cli::write(cli::Stream::out, "cloning\n");
    clone();
}

// The words after the command name are ignored.
cli::Command initCmd({
    .use = "init",
    .shortDescription = "initialise a complete development environment in ~/Projects/vesk/",
    .action =
        [](const cli::Call&) {
            init();
            return cli::ActionResult{};
        },
});

} // namespace zarn
