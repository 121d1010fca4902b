// /pack: the kit of the working directory (CFG\Link_Info.ini and the files
// of DLL\) into one program file that holds it as resources; /unpack: the
// program's own kit back into a folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/kit.h"
#include "app/run_options.h"

namespace app {

// Writes the program `image` holding the kit to `output`, as a new file
// beside it that is then moved there. `toc` gets its table of contents.
// Why not when that failed: nothing of it is left, `output` is as it was.
std::optional<Phrase> WritePackedProgram(const std::string& image, const std::string& script,
                                         std::vector<KitFileBytes> files, const std::string& output, KitToc* toc);

// Makes the one-file kit at options.packOutput, written as a new file beside
// it and moved there, so that the path holds the whole kit or what it held
// before. Says what it made or why it failed. The exit code.
int PackKit(const RunOptions& options);

// Writes the program's own kit into the folder options.unpackFolder, which
// it creates. The exit code.
int UnpackKit(const RunOptions& options);

}  // namespace app
