// zarn update: fetch the installer script, check its digest, and run it.
#include "cmd/update.h"

#include "cmd/commands.h"
#include "cmd/log.h"
#include "cmd/runner.h"
#include "cmd/settings.h"
#include "cmd/workspace.h"

#include "cli/system.h"
#include "cli/text.h"

#include <string>

namespace zarn {
namespace {

// Removes the temporary file before ending the process through the fatal log.
[[noreturn]] void fail(const std::string& tempPath, std::string_view message) {
    platform::removeFile(tempPath);
    fatal(message);
}

} // namespace

void update() {
    // An interrupt waits for the running child and then ends here, so the file never stays.
    InterruptScope interrupts;
    platform::TempFile temp = platform::createTempFile();
    if (temp.error)
        fatal("failed to create a temporary file for the installer script: " + *temp.error);
    const auto stopIfInterrupted = [&] {
        if (interrupts.interrupted())
            fail(temp.path, "update interrupted; nothing was installed by zarn");
    };

    ChildCommand download =
        makeCommand("curl", {"--fail", "--output", temp.path, installerScriptUrl()});
    std::optional<std::string> err = runAndReport(download);
    if (err)
        fail(temp.path, "failed to run " + describe(download) + " with err " + *err);
    stopIfInterrupted();

    platform::Digest digest = platform::sha256File(temp.path);
    if (digest.error)
        fail(temp.path, "failed to compute the digest of the installer script: " + *digest.error);
    if (settings::installerDigest.empty() ||
        cli::toLowerAscii(digest.hex) != cli::toLowerAscii(settings::installerDigest))
        fail(temp.path, "installer script digest mismatch: expected \"" +
                            std::string(settings::installerDigest) + "\", got \"" + digest.hex +
                            "\"; the script was not run");
    stopIfInterrupted();

    ChildCommand install = makeCommand("bash", {temp.path});
    err = runAndReport(install);
    platform::removeFile(temp.path);
    if (err)
        fatal("failed to run " + describe(install) + " with err " + *err);
    stopIfInterrupted();

    cli::write(cli::Stream::out, "Success; updated zarn to latest jenkins build");
}

// The words after the command name are ignored.
cli::Command updateCmd({
    .use = "update",
    .shortDescription = "Update `zarn` to current master commit.",
    .action =
        [](const cli::Call&) {
            update();
            return cli::ActionResult{};
        },
});

} // namespace zarn
