/*
 * Writes the program's version, its usage text or the reason a command line was refused, each
 * built from the call's options, kit or script lines.
 */
#include "app/about.h"

#include <optional>
#include <string>

#include "app/kit_view.h"
#include "app/say.h"
#include "platform/platform.h"

#ifndef LINKSETUP_VERSION
// Must be a string literal: RunVersion joins it to its neighbours at compile time.
#define LINKSETUP_VERSION "unknown"
#endif

namespace app {

int RunVersion(const CommandCall& call) {
  std::string text = "LinkSetup " LINKSETUP_VERSION "\n";
  // A folder kit is not read for it: its script is empty here.
  if (const std::optional<KitIdentity> identity = KitIdentityOf(call.lines, FrameSections(call.lines))) {
    // Name "Kit" with version "1.2" gives "Kit 1.2"; an empty version leaves no trailing space.
    text += identity->name + (identity->version.empty() ? "" : " " + identity->version) + "\n";
  }
  platform::WriteText(text, platform::kCodePageUtf8);
  return 0;
}

int RunUsage(const CommandCall& call) {
  platform::WriteText(KitUsageText(call.options.language, call.kit), platform::kCodePageGbk);
  return 0;
}

int RunRefused(const CommandCall& call) {
  const RunOptions& options = call.options;
  WriteField(options.language, messages::kUnrecognizedArgument, options.refusedArgument);
  // This test and the next are independent, so one argument can bring both hints.
  if (options.refusedArgument.find('"') != std::string::npos) Say(options.language, messages::kQuoteInArgument);
  if (IsOtherInstallersSwitch(options.refusedArgument)) Say(options.language, messages::kUnattendedTakesS);
  platform::WriteText(KitUsageText(options.language, call.kit), platform::kCodePageGbk);
  return kExitBadArguments;
}

}  // namespace app
