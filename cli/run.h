// Running the command tree once: the generated commands are added, the command the words name
// is found, its flags are parsed, and then exactly one thing happens: its action runs, its help
// is printed, or a command-line error is reported.
//
//   cli::Output output(cli::processIo(), banner);
//   if (cli::execute(rootCmd, cli::processArguments(), output) == cli::Outcome::error)
//       cli::exitProcess(1);
#pragma once

#include "cli/command.h"
#include "cli/output.h"

#include <span>
#include <string>

namespace cli {

enum class Outcome { ok, error };

// Everything is written through output; the caller only turns an error into the exit status.
Outcome execute(Command& root, std::span<const std::string> args, Output& output);

// Attaches the generated help command as root's last subcommand, making it the first time.
void ensureHelpCommand(Command& root);

} // namespace cli
