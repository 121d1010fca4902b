// Fuzzes the TOOLS.INI text transform. Input: one byte of flags, the script
// line up to the first LF, then the text of TOOLS.INI.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"

namespace {

using toolsini::Holds;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Edit(std::string_view text, std::string_view line, bool removeMode) {
  return *toolsini::EditToolsIniText(text, line, removeMode);
}

bool HoldsMarkerText(std::string_view text) {
  return Holds(text, toolsini::kBlockBegin) || Holds(text, toolsini::kBlockEnd);
}

// Every line ends in CR LF, and nothing follows the last one.
void CheckLineEnds(std::string_view out) {
  Check(out.empty() || (out.size() >= 2 && out.substr(out.size() - 2) == "\r\n"));
  for (std::size_t i = out.find('\n'); i != std::string_view::npos; i = out.find('\n', i + 1)) {
    Check(i > 0 && out[i - 1] == '\r');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool removeMode = (data[0] & 1) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t lf = rest.find('\n');
  const std::string_view line = rest.substr(0, lf);
  const std::string_view text = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);

  const auto tag = toolsini::LineTagOf(line);
  if (!tag) {
    Check(!toolsini::EditToolsIniText(text, line, removeMode).has_value());
    return 0;
  }
  const std::string out = Edit(text, line, removeMode);
  CheckLineEnds(out);

  const std::vector<std::string_view> in = toolsini::SplitLines(text);
  const std::vector<std::string_view> got = toolsini::SplitLines(out);
  const bool cleanLine = !HoldsMarkerText(line) && !Holds(line, toolsini::kC51Section);
  const bool cleanText = !HoldsMarkerText(text);

  // Without marker blocks nothing but the tagged lines can go: every line
  // that does not hold the tag stays, in order.
  if (cleanText && cleanLine) {
    std::vector<std::string_view> keptIn;
    for (std::string_view l : in) {
      if (!Holds(l, *tag)) keptIn.push_back(l);
    }
    std::vector<std::string_view> keptOut;
    for (std::string_view l : got) {
      if (!Holds(l, *tag)) keptOut.push_back(l);
    }
    Check(keptIn == keptOut);
  }

  // The first "[C51]" line counts as inside its own section: it can be
  // replaced, dropped or preceded by the script line, and then the section
  // starts elsewhere on the next call. The properties below hold for every
  // file whose "[C51]" line holds neither the tag nor "TDRV".
  bool tagInText = false;
  bool c51LineTouched = false;
  bool seenC51 = false;
  for (std::string_view l : in) {
    tagInText = tagInText || Holds(l, *tag);
    if (!seenC51 && Holds(l, toolsini::kC51Section)) {
      seenC51 = true;
      c51LineTouched = Holds(l, *tag) || Holds(l, toolsini::kDriverEntry);
    }
  }
  if (!cleanLine || c51LineTouched) return 0;

  // An add made twice gives what it gave once, once any marker block is gone
  // (a tag held only inside a block is dropped by the first call and added
  // by the next one, by design).
  const std::string once = Edit(text, line, false);
  if (cleanText) Check(Edit(once, line, false) == once);
  const std::string settled = Edit(once, line, false);
  Check(Edit(settled, line, false) == settled);

  // Removing a line that was just added gives back the text without its
  // marker blocks.
  if (!tagInText) Check(Edit(once, line, true) == Edit(text, line, true));
  return 0;
}
