// The workflows behind zarn's subcommands, and the command records that run them.
#pragma once

#include "cli/command.h"

namespace zarn {

void init();
void fetch();
void update();

// Each record sits next to its workflow; root.cpp attaches them to rootCmd.
extern cli::Command rootCmd;
extern cli::Command initCmd;
extern cli::Command fetchCmd;
extern cli::Command updateCmd;

} // namespace zarn
