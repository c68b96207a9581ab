/*
 * Drives one run of the command tree. execute adds the generated help and completion commands,
 * finds the command, parses its flags, and then prints help, reports an error or runs the action.
 * runError prints each command-line error followed by the command's usage. helpAction, the
 * generated help command's action, resolves its arguments as a command path from the root.
 */
#include "cli/run.h"

#include "cli/completion.h"
#include "cli/help.h"
#include "cli/text.h"

namespace cli {
namespace {

ActionResult helpAction(const Call& call) {
    Command& root = call.command.root();
    const SearchResult found = findCommand(root, call.args);
    // An unknown topic prints the root's usage, yet the action still reports success.
    if (found.error) {
        call.output.write(Stream::err, cat({"Unknown help topic ", quoteWords(call.args), "\n",
                                            usageText(root)}));
        return {};
    }
    // Adding the help flag first makes the target's help list --help, as it would for a direct
    // "--help" run.
    found.command->ensureHelpFlag();
    call.output.write(Stream::out, helpText(*found.command));
    return {};
}

Outcome runError(Command& command, const std::string& message, Output& output) {
    output.write(Stream::err, cat({"Error: ", message, "\n", usageText(command), "\n"}));
    return Outcome::error;
}

} // namespace

void ensureHelpCommand(Command& root) {
    if (root.subcommands().empty())
        return;
    // An existing help command is removed and added again, which moves it to the end of root's
    // subcommands; a root without subcommands gets none.
    if (Command* help = root.helpCommand()) {
        root.removeCommand(*help);
        root.addCommand(*help);
        return;
    }
    const std::string rootName(root.name());
    Command& help = root.addOwnedCommand(std::make_unique<Command>(CommandRecord{
        .use = "help [command]",
        .shortDescription = "Help about any command",
        .longDescription = "Help provides help for any command in the application.\nSimply type " +
                           rootName + " help [path to command] for full details.",
        .action = helpAction,
        .completer = completeHelpTopics,
    }));
    root.setHelpCommand(&help);
}

Outcome execute(Command& root, std::span<const std::string> args, Output& output) {
    ensureHelpCommand(root);
    attachCompletionRequest(root, args);
    ensureCompletionCommand(root);

    const SearchResult found = findCommand(root, args);
    if (found.error) {
        output.write(Stream::err, cat({"Error: ", *found.error, "\nRun '",
                                       found.command->commandPath(), " --help' for usage.\n"}));
        return Outcome::error;
    }

    Command& command = *found.command;
    // The help flag is added before parsing so that "--help" is a known flag of any command.
    command.ensureHelpFlag();
    std::vector<std::string> positional;
    // With parsing disabled, every word after the command path, flags included, reaches the
    // validator and action as positional.
    if (command.flagParsingDisabled) {
        positional = found.words;
    } else {
        ParseResult parsed = parseFlags(command.flags(), found.words);
        if (parsed.error)
            return runError(command, *parsed.error, output);
        positional = std::move(parsed.positional);
    }

    const Flag* help = command.flags().lookup("help");
    // A command without an action prints its help and ends ok, whatever flags were given.
    if ((help && help->isTrue()) || !command.runnable()) {
        output.write(Stream::out, helpText(command));
        return Outcome::ok;
    }
    if (command.validator)
        if (Error err = command.validator(command, positional))
            return runError(command, *err, output);

    // The preamble is settled before the action runs, so a machine-output command never emits it
    // and any other command shows it even if its action writes nothing.
    if (command.machineOutput)
        output.dropPreamble();
    else
        output.flushPreamble();
    const ActionResult result = command.action(Call{command, positional, found.calledAs, output});
    if (result.error)
        return runError(command, *result.error, output);
    // failed gives the error outcome without printing anything more, unlike error, which also
    // prints the usage.
    return result.failed ? Outcome::error : Outcome::ok;
}

} // namespace cli
