// What a command is called with, and the shape of a command: each command
// module offers one such function, and the command table (commands.h)
// names it in the command's row.
#pragma once

#include "app/run/run_options.h"
#include "app/run/run_state.h"
#include "app/run/script.h"
#include "kit/kit.h"

namespace app {

// `state` is the run's, for a command that serves Keil folders (nullptr for
// the others): made after the question of which Keil, when the row may ask
// it.
struct CommandCall {
  const RunOptions& options;
  const kit::Kit& kit;
  const ScriptLines& lines;
  RunState* state = nullptr;
};

// A command: the exit code of its run.
using CommandFunction = int (*)(const CommandCall& call);

}  // namespace app
