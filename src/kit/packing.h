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
    kWrite,  // the new file beside `output` could not be written
    kKit,    // a driver file of the kit could not be read whole
    kSetup,  // a driver file holds a one-file kit's table: a setup
    kMove,   // it could not be moved over `output`
  };
  Step step;
  platform::FileStatus status;  // kWrite and kMove: the cause
  std::string name;             // kKit, kSetup: the driver file's name
};

// Writes the program `program` (unsigned, without a kit) and the kit after
// it through `out`, a new file, working out the header checksum on the way
// (written last, in place), so that signing and then removing the
// signature gives back this file byte for byte. Each driver file passes
// through once, in pieces; with `refuseSetups`, a driver file that is a
// setup itself fails it (kSetup). Its way to the disk starts every
// kFlushEvery bytes (platform::FlushBeside); the caller flushes the rest.
std::optional<PackFailure> WriteProgramAndKit(std::string_view program, const Kit& kit, platform::FileHandle out,
                                              KitToc* toc, bool refuseSetups = false);

// Writes the program `image` (unsigned; a kit after it is dropped) with
// the kit's script and driver files after it to `output`: `toc` gets its
// table of contents. Each driver file's bytes pass through once, in
// pieces. The path holds what it held before or the whole program at every
// moment; nothing else is left beside it.
std::optional<PackFailure> WritePackedProgram(const std::string& image, const Kit& kit, const std::string& output,
                                              KitToc* toc, bool refuseSetups = false);

}  // namespace kit
