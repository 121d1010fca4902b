#include "app/kit_view.h"

#include "app/say.h"
#include "platform/platform.h"

namespace app {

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

}  // namespace app
