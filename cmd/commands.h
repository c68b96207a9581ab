// The workflows behind zarn's subcommands.
#pragma once

namespace zarn {

void init();
void fetch();
void update();

} // namespace zarn
