// /pack: the kit of the working directory (CFG\Link_Info.ini and the files
// of DLL\) into one program file that holds it as resources; /unpack: the
// program's own kit back into a folder.
#pragma once

#include <optional>
#include <string>

#include "app/run_options.h"

namespace app {

// The program file's bytes without a signature: the security directory
// cleared and the certificate table it names cut off the end, as the
// resource update keeps neither right. Bytes without one come back as they
// are. nullopt when the bytes are no Windows program.
std::optional<std::string> WithoutSignature(std::string image);

// Makes the one-file kit at options.packOutput, written as a new file beside
// it and moved there, so that the path holds the whole kit or what it held
// before. Says what it made or why it failed. The exit code.
int PackKit(const RunOptions& options);

// Writes the program's own kit into the folder options.unpackFolder, which
// it creates. The exit code.
int UnpackKit(const RunOptions& options);

}  // namespace app
