// How the run shows its kit: the one place outside the kit that tells a
// one-file kit from a folder kit for what a person reads (the usage text,
// /check's opening, /list /json's "kind").
#pragma once

#include <string>
#include <string_view>

#include "app/messages.h"
#include "kit/kit.h"

namespace app {

// The usage text's line that says where the run's kit is.
const Message& KitPlaceLine(const kit::Kit& kit);

// /check of a one-file kit says so first, with the size of each file it
// holds; of a folder kit, nothing.
void ShowKitInside(Language language, const kit::Kit& kit);

// "one-file" or "folder".
std::string_view KitKindName(const kit::Kit& kit);

}  // namespace app
