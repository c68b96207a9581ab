// Feeds arbitrary argument vectors through the whole command line: search, flag parsing, help
// and usage rendering, errors and completion requests, on a tree shaped like zarn's whose actions
// only record that they ran. Besides the sanitizers' findings, it stops on a run that reaches an
// action it should not.
//
// Input: the first byte picks the environment and whether writes fail; the rest is the argument
// words, separated by NUL bytes.
#include "cli/run.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

struct Run {
    std::map<std::string, std::string> env;
    bool failingWrites = false;
    bool failingDebugFile = false;
    std::string out;
    std::string err;
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;

    cli::Io io() {
        return cli::Io{
            [this](cli::Stream stream, std::span<const std::string_view> pieces) -> cli::Error {
                std::string& to = stream == cli::Stream::out ? out : err;
                for (std::string_view p : pieces)
                    to += p;
                if (failingWrites && stream == cli::Stream::out)
                    return "write /dev/stdout: broken pipe";
                return std::nullopt;
            },
            [this](const std::string& name) -> std::optional<std::string> {
                const auto it = env.find(name);
                return it == env.end() ? std::nullopt : std::optional(it->second);
            },
            [this](const std::string&, std::string_view) {
                return cli::AppendResult{
                    true, failingDebugFile ? cli::Error("write debug: no space") : std::nullopt};
            },
        };
    }

    cli::Action recorder(const std::string& name) {
        return [this, name](const cli::Call& call) {
            calls.emplace_back(name, call.args);
            return cli::ActionResult{};
        };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Run run;
    const std::uint8_t mode = data[0];
    if (mode & 1)
        run.env["ZARN_COMPLETION_DESCRIPTIONS"] = "false";
    if (mode & 2)
        run.env["CLICOMP_ACTIVE_HELP"] = "0";
    if (mode & 4)
        run.env["BASH_COMP_DEBUG_FILE"] = "debug.log";
    run.failingDebugFile = mode & 8;
    run.failingWrites = mode & 16;

    std::vector<std::string> args;
    if (size > 1) {
        const std::string words(reinterpret_cast<const char*>(data + 1), size - 1);
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = words.find('\0', start);
            args.push_back(words.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    cli::Command root({.use = "zarn", .shortDescription = "zarn - the tool\nhttps://example"});
    cli::Command fetch(
        {.use = "fetch", .shortDescription = "fetch", .action = run.recorder("fetch")});
    cli::Command init({.use = "init", .shortDescription = "init", .action = run.recorder("init")});
    cli::Command update(
        {.use = "update", .shortDescription = "update", .action = run.recorder("update")});
    root.addCommand(fetch);
    root.addCommand(init);
    root.flags().addBool("toggle", 't', "Help message for toggle");
    root.addCommand(update);

    cli::Output output(run.io(), "banner\n");
    const cli::Outcome outcome = cli::execute(root, args, output);

    // Something is always said, and an action runs at most once, only on a good command line
    // that names it, after the banner.
    require(!run.out.empty() || !run.err.empty());
    require(run.calls.size() <= 1);
    if (!run.calls.empty()) {
        require(outcome == cli::Outcome::ok);
        require(run.out.rfind("banner\n", 0) == 0);
        bool named = false;
        for (const std::string& word : args)
            named = named || word == run.calls[0].first;
        require(named);
    }
    // Only a completion reply or a script goes without the banner.
    if (run.out.rfind("banner\n", 0) != 0)
        require(run.calls.empty());
    return 0;
}
