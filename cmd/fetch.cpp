// zarn fetch: bring every repository up to date, cloning any that cannot be fetched.
#include "cmd/commands.h"
#include "cmd/log.h"
#include "cmd/runner.h"
#include "cmd/workspace.h"

#include "cli/system.h"

#include <string>

namespace zarn {
namespace {

// Failures are reported here, not returned; the result always says no error.
std::optional<std::string> cloneRepo(std::string_view repo) {
    const std::string home = requireHomeDirectory();
    ChildCommand command =
        makeCommand("git", {"clone", repositoryUrl(repo), repositoryDirectory(home, repo)});
    if (std::optional<std::string> err = runAndReport(command))
        log("Failed to run `" + describe(command) + "` with err " + *err);
    return std::nullopt;
}

} // namespace

void fetch() {
    cli::write(cli::Stream::out, "fetch called\n");
    const std::string home = requireHomeDirectory();
    for (std::string_view repo : repos) {
        ChildCommand command = makeCommand("git", {"-C", repositoryDirectory(home, repo), "fetch"});
        if (std::optional<std::string> err = runAndReport(command)) {
            log("Failed to run `" + describe(command) + "` with err " + *err);
            log("Attempting to clone " + std::string(repo));
            cloneRepo(repo);
        }
    }
}

// The words after the command name are ignored.
cli::Command fetchCmd({
    .use = "fetch",
    .shortDescription = "fetch all repository updates, utilising `git fetch`. `zarn fetch` also "
                        "clones any new repositories you don't have on your system yet.",
    .action =
        [](const cli::Call&) {
            fetch();
            return cli::ActionResult{};
        },
});

} // namespace zarn
