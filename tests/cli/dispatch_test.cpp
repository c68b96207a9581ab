// Dispatch without a process: a recording tree shaped like zarn's, run through an injected
// console and environment, to see the words an action receives, where the preamble goes, and
// what a completion reply filters.
#include "cli/run.h"

#include <gtest/gtest.h>

#include <map>

namespace cli {
namespace {

// Drives execute on an in-memory command tree, with no process involved. Console captures each
// stream and answers environment lookups, while Tree builds a root with three recorded leaves and
// a toggle flag and runs it through an Output that carries the preamble "banner\n". Every case
// builds a fresh Tree and Console because actions append to the Tree's own calls and Console keeps
// accumulating text. Each test then compares the recorded calls, the captured streams and the
// Outcome.
struct Console {
    std::string out;
    std::string err;
    std::vector<std::string> outWrites; // each write to standard output, whole
    std::map<std::string, std::string> env;
    // When set, every write to standard output returns this error and captures nothing, while
    // writes to standard error still succeed.
    Error outError;

    Io io() {
        return Io{
            [this](Stream stream, std::span<const std::string_view> pieces) -> Error {
                // Pieces are joined first so that outWrites gets one entry per write call, not one
                // per piece.
                std::string text;
                for (std::string_view p : pieces)
                    text += p;
                if (stream == Stream::err) {
                    err += text;
                    return std::nullopt;
                }
                if (outError)
                    return outError;
                out += text;
                outWrites.push_back(text);
                return std::nullopt;
            },
            [this](const std::string& name) -> std::optional<std::string> {
                // A name missing from env reads as unset, but a name mapped to an empty string
                // counts as set.
                const auto it = env.find(name);
                return it == env.end() ? std::nullopt : std::optional(it->second);
            },
            [](const std::string&, std::string_view) { return AppendResult{}; },
        };
    }
};

struct Tree {
    // One entry per action invocation, in run order: the command's name and the positional words
    // it was handed.
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    Action record(std::string name) {
        // Captures this, so the calls are recorded in the Tree that built the action.
        return [this, name](const Call& call) {
            calls.emplace_back(name, call.args);
            // Written from inside the action, which lets the tests check that the preamble came
            // out before anything the action prints.
            call.output.write(Stream::out, name + " ran\n");
            return ActionResult{};
        };
    }
    // The root has no action, so a bare run records nothing, as the empty case of
    // NoActionRunsOnHelpOrError checks.
    Command root{{.use = "zarn", .shortDescription = "root"}};
    Command fetch{{.use = "fetch", .shortDescription = "fetch it", .action = record("fetch")}};
    Command init{{.use = "init", .shortDescription = "init it", .action = record("init")}};
    // The completer ignores its arguments and returns a fixed list with directive 0. Its entries
    // cover the active-help prefix, a description with a second line, an empty description after a
    // tab, and surrounding spaces.
    Command tips{{.use = "tips",
                  .shortDescription = "tips",
                  .action = record("tips"),
                  .completer = [](Command&, std::span<const std::string>, std::string_view) {
                      return Completions{{"_activeHelp_ a tip", "word\tdescribed\nsecond line",
                                          "bare\t", "  padded  "},
                                         0};
                  }}};

    Tree() {
        root.addCommand(fetch);
        root.addCommand(init);
        root.flags().addBool("toggle", 't', "Help message for toggle");
        root.addCommand(tips);
    }

    Outcome run(std::vector<std::string> args, Console& console) {
        // A new Output per run, holding the preamble that human-facing runs print first and
        // completion replies leave out.
        Output output(console.io(), "banner\n");
        return execute(root, args, output);
    }
};

// The expected words are what remains after the command name, a "--" separator and any help flag
// set to false are taken out. For example, {"init","--","--bogus","-t"} yields {"--bogus","-t"},
// because words after "--" are not parsed as flags.
TEST(Dispatch, ActionsReceiveTheirPositionalWords) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> words;
    } cases[] = {
        {{"init"}, {}},
        {{"init", "extra", "args"}, {"extra", "args"}},
        {{"init", "init"}, {"init"}},
        {{"init", "--", "--bogus", "-t"}, {"--bogus", "-t"}},
        {{"init", "-", ""}, {"-", ""}},
        {{"init", "--help=false", "x"}, {"x"}},
        {{"init", "-h=0", "--help=False"}, {}},
        {{"fetch", "init"}, {"init"}},
    };
    for (const auto& c : cases) {
        Tree tree;
        Console console;
        EXPECT_EQ(tree.run(c.args, console), Outcome::ok);
        ASSERT_EQ(tree.calls.size(), 1u);
        // In every case the first argument is the leaf's name, so it doubles as the expected
        // recorded name.
        EXPECT_EQ(tree.calls[0].first, c.args[0]);
        EXPECT_EQ(tree.calls[0].second, c.words);
        // The preamble is written before the action starts, which may write on its own.
        EXPECT_EQ(console.outWrites.front(), "banner\n");
        EXPECT_EQ(console.out, "banner\n" + c.args[0] + " ran\n");
    }
}

// Each vector is a help request, a parse error or an unknown name. None of them records a call,
// and each still starts standard output with the 7 bytes of "banner\n".
TEST(Dispatch, NoActionRunsOnHelpOrError) {
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{},
                                               {"-t"},
                                               {"init", "-h"},
                                               {"init", "--bogus"},
                                               {"nosuch"},
                                               {"-t", "init"},
                                               {"help", "init"},
                                               {"help", "nosuch"},
                                               {"completion", "bash", "x"},
                                               {"--", "init"}}) {
        Tree tree;
        Console console;
        // The Outcome goes unchecked here because these cases mix help results with error results.
        tree.run(args, console);
        EXPECT_TRUE(tree.calls.empty());
        EXPECT_EQ(console.out.substr(0, 7), "banner\n");
    }
}

// __complete prints the candidates and then a ':'-prefixed directive number, with no preamble.
// Here the prefix "i" matches only init, and directive 4 is the one named NoFileComp on standard
// error.
TEST(Dispatch, MachineOutputHasNoPreamble) {
    Tree tree;
    Console console;
    EXPECT_EQ(tree.run({"__complete", "i"}, console), Outcome::ok);
    EXPECT_EQ(console.out, "init\tinit it\n:4\n");
    EXPECT_EQ(console.err, "Completion ended with directive: ShellCompDirectiveNoFileComp\n");

    // A script that cannot be written is a run error, still without the preamble.
    Tree broken;
    Console closed;
    // Only standard output fails, so the error and the usage still reach standard error.
    closed.outError = "write /dev/stdout: broken pipe";
    EXPECT_EQ(broken.run({"completion", "fish"}, closed), Outcome::error);
    EXPECT_EQ(closed.err, "Error: write /dev/stdout: broken pipe\nUsage:\n  zarn completion fish "
                          "[flags]\n\nFlags:\n  -h, --help              help for fish\n      "
                          "--no-descriptions   disable completion descriptions\n\n");
}

// Active help is dropped when ZARN_ACTIVE_HELP is "0", or when CLICOMP_ACTIVE_HELP is "0" even if
// the first is "1", but "false" leaves it in. ZARN_COMPLETION_DESCRIPTIONS set to "F" strips
// descriptions. A description keeps only its first line, an empty one loses its tab, and entries
// are trimmed.
TEST(Completion, ActiveHelpAndDescriptionsAreFiltered) {
    const struct {
        std::map<std::string, std::string> env;
        std::string out;
    } cases[] = {
        {{}, "_activeHelp_ a tip\nword\tdescribed\nbare\npadded\n:0\n"},
        {{{"ZARN_ACTIVE_HELP", "0"}}, "word\tdescribed\nbare\npadded\n:0\n"},
        {{{"ZARN_ACTIVE_HELP", "1"}, {"CLICOMP_ACTIVE_HELP", "0"}},
         "word\tdescribed\nbare\npadded\n:0\n"},
        {{{"ZARN_ACTIVE_HELP", "false"}},
         "_activeHelp_ a tip\nword\tdescribed\nbare\npadded\n:0\n"},
        {{{"ZARN_COMPLETION_DESCRIPTIONS", "F"}}, "_activeHelp_ a tip\nword\nbare\npadded\n:0\n"},
    };
    for (const auto& c : cases) {
        Tree tree;
        Console console;
        console.env = c.env;
        // The empty last word asks tips for all of its candidates.
        tree.run({"__complete", "tips", ""}, console);
        EXPECT_EQ(console.out, c.out);
    }
}

} // namespace
} // namespace cli
