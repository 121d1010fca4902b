/*
 * Puts facts about the run's kit into words for a person: where the kit is, what a one-file kit
 * holds, and why it cannot be packed. Nothing here keeps state. Functions that return a Phrase
 * leave the saying of it to their caller, while ShowKitInside prints at once. KitUnfit looks at
 * the script, then the names, then each driver file, and gives only the first obstacle it meets.
 */
#include "app/run/kit_view.h"

#include "app/words/say.h"
#include "kit/toc.h"
#include "platform/platform.h"

namespace app {
namespace {

Phrase NameRefused(const kit::NameRefusal& refusal) {
  using Why = kit::NameRefusal::Why;
  switch (refusal.why) {
    case Why::kNoFileName: return Phrase(messages::kNameNoFileName, {refusal.name});
    case Why::kForbiddenCharacter: return Phrase(messages::kNameForbiddenCharacter, {refusal.name});
    case Why::kEndsInDotOrBlank: return Phrase(messages::kNameEndsInDot, {refusal.name});
    case Why::kDevice: return Phrase(messages::kNameOfDevice, {refusal.name});
    case Why::kAlike: break;
  }
  // kAlike leaves the switch to end here, as the one reason that needs two names: the refused one
  // and the one it clashes with.
  return Phrase(messages::kNamesAlike, {refusal.other, refusal.name});
}

}  // namespace


const Message& KitPlaceLine(const kit::Kit& kit) {
  return kit.kind == kit::Kind::kOneFile ? messages::kUsageOneFileKit : messages::kUsageFolderKit;
}

void ShowKitInside(Language language, const kit::Kit& kit) {
  if (kit.kind != kit::Kind::kOneFile) return;
  Say(language, messages::kOneFileKitAt, {platform::ProgramPath()});
  Say(language, messages::kSizeLine, {"CFG\\Link_Info.ini", Number(kit.script.size())});
  for (const kit::DriverFile& file : kit.files) Say(language, messages::kSizeLine, {"DLL\\" + file.name, Number(file.size)});
}

std::string_view KitKindName(const kit::Kit& kit) { return kit.kind == kit::Kind::kOneFile ? "one-file" : "folder"; }

Phrase PackFailureReason(const kit::PackFailure& failure, const std::string& output) {
  if (failure.step == kit::PackFailure::Step::kKit) return Phrase(messages::kReasonCannotRead, {"DLL\\" + failure.name});
  if (failure.step == kit::PackFailure::Step::kSetup) return Phrase(messages::kReasonSetupInSetup, {failure.name});
  // Whatever is neither of the two steps above is told as a failed write, the one case that uses
  // the status. A new step needs its own line before this one, or it would be reported as a write
  // failure.
  return Phrase(messages::kReasonCannotWrite, {output, CauseOf(failure.status)});
}

std::optional<Phrase> KitUnfit(const kit::Kit& kit) {
  if (kit.scriptRead != platform::ReadResult::kRead) return Phrase(messages::kReasonScriptMissing);
  if (std::optional<kit::NameRefusal> refused = kit::RefusedNames(kit.Names())) return NameRefused(*refused);
  for (const kit::DriverFile& file : kit.files) {
    if (file.read != platform::ReadResult::kRead) return Phrase(messages::kReasonCannotRead, {"DLL\\" + file.name});
  }
  return std::nullopt;
}

}  // namespace app
