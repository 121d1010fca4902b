// How the run shows its kit: the one place outside the kit that tells a
// one-file kit from a folder kit for what a person reads (the usage text,
// /check's opening, /list /json's "kind"); and what makes a kit unfit to be
// packed, or a program file with it unwritten (/pack= and the kept copy).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/words/messages.h"
#include "app/words/say.h"
#include "kit/kit.h"
#include "kit/packing.h"

namespace app {

// The usage text's line that says where the run's kit is.
const Message& KitPlaceLine(const kit::Kit& kit);

// /check of a one-file kit says so first, with the size of each file it
// holds; of a folder kit, nothing.
void ShowKitInside(Language language, const kit::Kit& kit);

// Why the kit cannot be packed: its script or a driver file could not be
// read, or a driver file's name may not be a kit's. nullopt when it can.
std::optional<Phrase> KitUnfit(const kit::Kit& kit);

// Why a program file with a kit could not be written to `output`.
Phrase PackFailureReason(const kit::PackFailure& failure, const std::string& output);

// "one-file" or "folder".
std::string_view KitKindName(const kit::Kit& kit);

}  // namespace app
