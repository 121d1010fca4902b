// The commands /pack and /unpack. /pack= writes the run's kit into one
// program file that holds it after the program (a new file, or one it replaces
// whole); /unpack= writes the program's own kit back into a folder that it
// creates. Neither touches Keil, TOOLS.INI or the registry.
#pragma once

#include <optional>
#include <string>

#include "app/command_call.h"
#include "app/run/run_options.h"
#include "app/words/say.h"
#include "kit/kit.h"
#include "kit/packing.h"
#include "kit/toc.h"

namespace app {

// Writes the program `image` holding the kit to `output` (kit::WritePackedProgram),
// refusing a driver file that is a setup itself; `toc`, when given, gets
// its table of contents. The reason when it failed: nothing of it is left,
// `output` is as it was.
std::optional<Phrase> WritePackedKit(const std::string& image, const kit::Kit& kit, const std::string& output,
                                     kit::KitToc* toc = nullptr);

// Makes the one-file kit at options.packOutput, written as a new file beside
// it and moved there, so that the path holds the whole kit or what it held
// before. Says what it made or why it failed. The exit code.
int PackKit(const RunOptions& options, const kit::Kit& kit);

// Writes the program's own kit into the folder options.unpackFolder, which
// it creates. The exit code.
int UnpackKit(const RunOptions& options, const kit::Kit& kit);

// The commands of the table: PackKit and UnpackKit with the call's options
// and kit.
int RunPack(const CommandCall& call);
int RunUnpack(const CommandCall& call);

}  // namespace app
