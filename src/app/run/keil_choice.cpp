#include "app/run/keil_choice.h"

#include "app/words/messages.h"
#include "platform/platform.h"

namespace app {
namespace {

bool HoldsBin(const std::string& root) { return platform::IsFolder(BinFolderOf(root)); }

}  // namespace

std::string KeilChoice::Root(const std::vector<std::string>& locations) const {
  if (elsewhere) return elsewhere->root;
  if (rule == ChoiceRule::kNone || record >= locations.size()) return {};
  return locations[record];
}

KeilChoice ChooseKeil(ScriptBody body, const std::vector<std::string>& locations, bool install) {
  KeilChoice choice;
  if (install) {
    for (const std::string& location : locations) choice.fits.push_back(FitOf(body, location));
    for (std::size_t i = choice.fits.size(); i-- > 0;) {
      if (choice.fits[i].fit != Fit::kTakes) continue;
      choice.rule = ChoiceRule::kRecordTakes;
      choice.record = i;
      return choice;
    }
    choice.elsewhere =
        discovery::LookFurtherForKeil([&](const std::string& root) { return FitOf(body, root).fit == Fit::kTakes; });
    if (choice.elsewhere) {
      choice.rule = ChoiceRule::kElsewhereTakes;
      return choice;
    }
  }
  for (std::size_t i = locations.size(); i-- > 0;) {
    if (!HoldsBin(locations[i])) continue;
    choice.rule = ChoiceRule::kRecordWithBin;
    choice.record = i;
    return choice;
  }
  choice.elsewhere = discovery::LookFurtherForKeil(HoldsBin);
  if (choice.elsewhere) {
    choice.rule = ChoiceRule::kElsewhereWithBin;
  } else if (!locations.empty()) {
    choice.rule = ChoiceRule::kLastRecord;
    choice.record = locations.size() - 1;
  }
  return choice;
}

Phrase RuleOf(const KeilChoice& choice) {
  switch (choice.rule) {
    case ChoiceRule::kRecordTakes: return Phrase(messages::kRuleRecordTakes);
    case ChoiceRule::kElsewhereTakes: return Phrase(messages::kRuleElsewhereTakes);
    case ChoiceRule::kRecordWithBin: return Phrase(messages::kRuleRecordWithBin);
    case ChoiceRule::kElsewhereWithBin: return Phrase(messages::kRuleElsewhereWithBin);
    case ChoiceRule::kLastRecord:
    case ChoiceRule::kNone: break;
  }
  return Phrase(messages::kRuleLastRecord);
}

Phrase WhyNot(Fit fit) {
  switch (fit) {
    case Fit::kNoBin: return Phrase(messages::kFitNoBin);
    case Fit::kNoToolsIni: return Phrase(messages::kFitNoToolsIni);
    case Fit::kNoPlace: return Phrase(messages::kFitNoPlace);
    case Fit::kUnreadable:
    case Fit::kTakes: break;
  }
  return Phrase(messages::kFitUnreadable);
}

}  // namespace app
