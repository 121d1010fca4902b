// Which Keil installation a run serves when none is named: the rule, worked
// out without a word, for a run to say and for /list to show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/run/plan.h"
#include "app/words/say.h"
#include "app/run/script.h"
#include "discovery/keil_search.h"

namespace app {

// By which rule the choice fell.
enum class ChoiceRule {
  kRecordTakes,       // the last listed record whose folder can take the driver
  kElsewhereTakes,    // none listed can: one found further that can
  kRecordWithBin,     // none can: the last listed record that holds C51\BIN
  kElsewhereWithBin,  // no record holds C51\BIN: one found further that does
  kLastRecord,        // none of those: the last listed record
  kNone,              // nothing listed, nothing found further
};

struct KeilChoice {
  ChoiceRule rule = ChoiceRule::kNone;
  std::size_t record = 0;                         // kRecordTakes, kRecordWithBin, kLastRecord
  std::optional<discovery::FoundKeil> elsewhere;  // kElsewhereTakes, kElsewhereWithBin
  std::vector<KeilFit> fits;                      // an install's: each record's, in order

  // The chosen folder; empty for kNone.
  std::string Root(const std::vector<std::string>& locations) const;
};

// The choice among the records' folders (in the order the uninstall list
// is read). An install chooses a folder that can take the link section's
// driver, then by the rules before; /uninstall (install false) the last
// record that holds C51\BIN, then by the rules after it. Looks further only
// where the rule needs it.
KeilChoice ChooseKeil(ScriptBody body, const std::vector<std::string>& locations, bool install);

// The rule in words, for /list.
Phrase RuleOf(const KeilChoice& choice);

// Why a folder cannot take the driver, in words.
Phrase WhyNot(Fit fit);

}  // namespace app
