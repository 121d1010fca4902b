// Packing: a program file that holds a kit, written as a new file beside
// its place and moved there in one step.
#pragma once

#include <optional>
#include <string>

#include "kit/kit.h"
#include "kit/toc.h"
#include "platform/platform.h"

namespace kit {

// Which step of writing the program file failed, and why.
struct PackFailure {
  enum class Step {
    kWrite,      // the new file beside `output` could not be written
    kResources,  // the kit could not be put into it
    kMove,       // it could not be moved over `output`
  };
  Step step;
  platform::FileStatus status;  // kWrite and kMove: the cause
};

// Writes the program `image` (unsigned) holding the kit's script and driver
// files as resources to `output`: `toc` gets its table of contents. The
// path holds what it held before or the whole program at every moment;
// nothing else is left beside it.
std::optional<PackFailure> WritePackedProgram(const std::string& image, const Kit& kit, const std::string& output,
                                              KitToc* toc);

}  // namespace kit
