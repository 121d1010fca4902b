// Fuzzes the uninstall registry scan over registry contents built from the
// input. Input: records of [op][length][bytes]; see Build().
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "discovery/uninstall_scan.h"
#include "platform/platform_fake.h"

namespace {

void Build(std::string_view in) {
  const std::string roots[] = {discovery::kUninstallRoot, discovery::kUninstallRoot32};
  std::string entry = roots[0] + "\\e";
  std::string displayName;
  static const char* const kValueNames[] = {"InstallLocation", "LastInstallDir", "Directory", "DisplayName"};
  std::size_t i = 0;
  while (i + 2 <= in.size()) {
    const auto op = static_cast<unsigned char>(in[i]);
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(in[i + 1]) * 2u, in.size() - i - 2);
    const std::string bytes(in.substr(i + 2, length));
    i += 2 + length;
    switch (op % 7) {
      case 0:  // a new uninstall entry, in one of the two roots
        entry = roots[(op >> 3) & 1] + "\\" + bytes;
        fake::AddKey(entry);
        break;
      case 1:  // its display name, as a string value
        displayName = bytes;
        fake::SetString(entry, "DisplayName", bytes);
        break;
      case 2:  // a location value: a string, or raw bytes
        if ((op >> 3) & 1) {
          fake::SetValue(entry, kValueNames[(op >> 4) % 4], bytes);
        } else {
          fake::SetString(entry, kValueNames[(op >> 4) % 4], bytes);
        }
        break;
      case 3:  // an installation below the product key of the display name
        fake::SetString(roots[(op >> 3) & 1] + "\\" + displayName + "\\" + std::to_string(op >> 4), "Directory",
                        bytes);
        break;
      case 4:  // a product key with no installations
        fake::AddKey(roots[(op >> 3) & 1] + "\\" + displayName);
        break;
      case 5:
        fake::DenyOpen(entry);
        break;
      case 6:
        fake::SetWindows64(((op >> 3) & 1) != 0);
        break;
    }
  }
}

// A field holds UTF-8 text of fewer than kRegTextSize UTF-16 units, NUL-ended
// inside the field.
bool WellFormed(const char (&field)[platform::kRegTextBytes]) {
  const void* nul = std::memchr(field, '\0', sizeof field);
  if (nul == nullptr) return false;
  std::size_t units = 0;
  for (const char* c = field; c != nul; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if ((byte & 0xc0) != 0x80) units += byte >= 0xf0 ? 2 : 1;
  }
  return units < platform::kRegTextSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fake::Reset();
  fake::EchoOutput(false);
  Build(std::string_view(reinterpret_cast<const char*>(data), size));
  discovery::ScanInstalledTools();
  for (const auto* list : {&discovery::keilInstalls, &discovery::jlinkInstalls, &discovery::iarInstalls}) {
    for (const discovery::InstallRecord& record : *list) {
      if (!WellFormed(record.name) || !WellFormed(record.location)) std::abort();
    }
  }
  if (fake::OpenKeyCount() != 0) std::abort();
  return 0;
}
