#include "app/run/keils.h"

#include <algorithm>

#include "app/run/kit_view.h"
#include "app/words/messages.h"
#include "app/entry/registration.h"
#include "app/words/say.h"
#include "discovery/install_list.h"
#include "discovery/uninstall_scan.h"
#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

// The lines of every link section, and the first one's body (what a plain
// run chooses its Keil by).
struct LinkLines {
  bool any = false;
  std::vector<std::string> all;
  ScriptBody first;
};
LinkLines LinkLinesOf(const RunState& state) {
  LinkLines link;
  for (const Section& section : FrameSections(state.script)) {
    if (section.kind != SectionKind::kLink) continue;
    const ScriptBody body = BodyOf(state.script, section);
    if (!link.any) link.first = body;
    link.any = true;
    link.all.insert(link.all.end(), body.begin(), body.end());
  }
  return link;
}

// Two folders are one when they are equal without regard to case, trailing
// backslashes aside.
bool SameFolder(std::string_view a, std::string_view b) {
  return toolsini::EqualsIgnoringCase(WithoutTrailingBackslashes(a), WithoutTrailingBackslashes(b));
}

// The kit's state in the folder: its lines in TOOLS.INI, its files in C51\BIN.
void JudgeState(const std::vector<std::string>& lines, ListedKeil& keil) {
  std::string text;
  std::ignore = platform::ReadWholeFile(keil.found.root + "\\TOOLS.INI", &text);
  const std::vector<std::string_view> there = toolsini::SplitLines(text);
  bool exact = true;
  bool anyEntry = false;
  for (const std::string& line : lines) {
    if (!toolsini::LineTagOf(line)) continue;
    anyEntry = true;
    exact = exact && std::find(there.begin(), there.end(), std::string_view(line)) != there.end();
  }
  std::vector<std::string> tagged;
  std::ignore = toolsini::TakeOutTaggedLines(text, lines, &tagged);
  const bool anyLine = !tagged.empty();
  bool allSame = !keil.files.files.empty();
  bool allThere = true;
  bool anySame = false;
  for (const KitFile& file : keil.files.files) {
    allSame = allSame && file.state == KitFileState::kSame;
    allThere = allThere && file.state != KitFileState::kAbsent;
    anySame = anySame || file.state == KitFileState::kSame;
  }
  if (!anyLine && !anySame) {
    keil.state = KitState::kNotInstalled;
  } else if ((exact || !anyEntry) && allSame) {
    keil.state = KitState::kWhole;
  } else if (anyLine && allThere) {
    keil.state = KitState::kOtherVersion;
  } else {
    keil.state = KitState::kDamaged;
    keil.linesWithoutFiles = anyLine;
  }
}

Phrase SourceOf(const discovery::FoundKeil& found) {
  switch (found.source) {
    case discovery::KeilSource::kUninstallList: return Phrase(messages::kSourceList, {found.where});
    case discovery::KeilSource::kOtherKeyEntry: return Phrase(messages::kSourceOtherKeyEntry, {found.where});
    case discovery::KeilSource::kKeilKey: return Phrase(messages::kSourceKeilKey, {found.where});
    case discovery::KeilSource::kUserEntry: return Phrase(messages::kSourceUserEntry);
    case discovery::KeilSource::kUsualFolder: break;
  }
  return Phrase(messages::kSourceUsualFolder);
}

const char* SourceName(discovery::KeilSource source) {
  switch (source) {
    case discovery::KeilSource::kUninstallList: return "uninstall-list";
    case discovery::KeilSource::kOtherKeyEntry: return "uninstall-entry";
    case discovery::KeilSource::kKeilKey: return "keil-key";
    case discovery::KeilSource::kUserEntry: return "user-entry";
    case discovery::KeilSource::kUsualFolder: break;
  }
  return "usual-folder";
}

const char* FitName(Fit fit) {
  switch (fit) {
    case Fit::kTakes: return "takes";
    case Fit::kNoBin: return "no-bin";
    case Fit::kNoToolsIni: return "no-toolsini";
    case Fit::kNoPlace: return "no-place";
    case Fit::kUnreadable: break;
  }
  return "toolsini-unreadable";
}

const char* StateName(KitState state) {
  switch (state) {
    case KitState::kNotInstalled: return "not-installed";
    case KitState::kWhole: return "whole";
    case KitState::kOtherVersion: return "other-version";
    case KitState::kDamaged: break;
  }
  return "damaged";
}

const char* FileStateName(KitFileState state) {
  switch (state) {
    case KitFileState::kAbsent: return "absent";
    case KitFileState::kSame: return "same";
    case KitFileState::kDiffers: return "differs";
    case KitFileState::kUnreadable: break;
  }
  return "unreadable";
}

// A JSON string of UTF-8 text.
std::string JsonText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      quoted += "\\u00";
      quoted.push_back(kHex[byte >> 4]);
      quoted.push_back(kHex[byte & 15]);
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "\"";
}

std::string JsonText(const std::optional<std::string>& text) { return text ? JsonText(std::string_view(*text)) : "null"; }
std::string JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace

std::vector<const ListedKeil*> KeilListing::Takers() const {
  std::vector<const ListedKeil*> takers;
  for (const ListedKeil& keil : keils) {
    if (keil.fit.fit == Fit::kTakes) takers.push_back(&keil);
  }
  return takers;
}

ListedKeil JudgeKeil(const RunState& state, discovery::FoundKeil found) {
  const LinkLines link = LinkLinesOf(state);
  ListedKeil keil;
  keil.found = std::move(found);
  keil.fit = FitOf(link.all, keil.found.root);
  keil.files = PlanKitFiles(state.kit, keil.found.root);
  if (link.any) JudgeState(link.all, keil);
  if (state.identity) keil.listedVersion = ListedVersion(*state.identity, keil.found.root);
  keil.repairable = state.identity && keil.listedVersion == state.identity->version && RepairWrites(keil);
  return keil;
}

bool RepairWrites(const ListedKeil& keil) { return keil.fit.fit == Fit::kTakes && keil.state != KitState::kWhole; }

KeilListing ListKeils(const RunState& state) {
  KeilListing listing;
  const LinkLines link = LinkLinesOf(state);
  // /list /json is one JSON document whatever the registry holds: a root
  // that cannot be opened is a field of it, not a line in front of it.
  discovery::ScanInstalledTools(state.options.json ? discovery::RootErrors::kNoteOnly : discovery::RootErrors::kSay);
  listing.unreadableRoots = discovery::unreadableRoots;
  std::vector<std::string> locations;
  std::vector<discovery::FoundKeil> found;
  for (const discovery::InstallRecord& record : discovery::keilInstalls) {
    locations.emplace_back(record.Location());
    found.push_back({std::string(record.Location()), discovery::KeilSource::kUninstallList, std::string(record.Name())});
  }
  for (discovery::FoundKeil& further : discovery::AllFurtherKeils()) found.push_back(std::move(further));
  listing.choice = ChooseKeil(link.first, locations, true);
  const std::string chosen = listing.choice.Root(locations);
  for (discovery::FoundKeil& each : found) {
    if (each.root.empty()) continue;
    const bool seen = std::any_of(listing.keils.begin(), listing.keils.end(),
                                  [&](const ListedKeil& keil) { return SameFolder(keil.found.root, each.root); });
    if (seen) continue;
    ListedKeil keil = JudgeKeil(state, std::move(each));
    keil.chosen = !chosen.empty() && SameFolder(keil.found.root, chosen);
    listing.keils.push_back(std::move(keil));
  }
  return listing;
}

void ShowKeilBlock(const ListedKeil& keil, std::size_t number, const KeilListing& listing, const RunState& state) {
  const Language language = state.language();
  Say(language, messages::kListKeil, {Number(number), keil.found.root});
  Say(language, messages::kListFoundBy, {SourceOf(keil.found)});
  const bool takes = keil.fit.fit == Fit::kTakes;
  // A damaged folder that cannot take the driver says both in one line: an
  // install cannot make it whole as it stands.
  const bool damagedThere = !takes && keil.state == KitState::kDamaged;
  if (takes) {
    Say(language, messages::kListCanTake);
  } else if (!damagedThere) {
    Say(language, messages::kListCannotTake, {WhyNot(keil.fit.fit)});
  }
  if (keil.state) {
    const Phrase damage(keil.linesWithoutFiles ? messages::kDamageLinesWithoutFiles : messages::kDamageFilesWithoutLines);
    switch (*keil.state) {
      case KitState::kNotInstalled: Say(language, messages::kListNotInstalled); break;
      case KitState::kWhole: Say(language, messages::kListWhole); break;
      case KitState::kOtherVersion: Say(language, messages::kListOtherVersion); break;
      case KitState::kDamaged:
        if (takes) {
          Say(language, messages::kListDamaged, {damage});
        } else {
          Say(language, keil.fit.fit == Fit::kNoBin ? messages::kListDamagedNoBin : messages::kListDamagedCannotTake,
              {damage, WhyNot(keil.fit.fit)});
        }
        break;
    }
    if (keil.repairable) Say(language, messages::kListRepairable);
    // The versions of the files where either side has one.
    for (const KitFile& file : keil.files.files) {
      if (!file.versionThere && !file.versionKit) continue;
      platform::WriteText("        " + file.name + "  " + (file.versionThere ? file.versionThere->Text() : "-") +
                              " -> " + (file.versionKit ? file.versionKit->Text() : "-") + "\n",
                          platform::kCodePageOwnText);
    }
  }
  if (state.identity) {
    if (keil.listedVersion) {
      Say(language, messages::kListListed, {KitText(*keil.listedVersion)});
    } else {
      Say(language, messages::kListNotListed);
    }
  }
  if (keil.chosen) Say(language, messages::kListChosen, {RuleOf(listing.choice)});
}

int ShowKeilList(const RunState& state) {
  const KeilListing listing = ListKeils(state);
  if (listing.keils.empty()) {
    Say(state.language(), messages::kNoKeilFound);
    Say(state.language(), messages::kKeilHint);
    return 2;
  }
  for (std::size_t i = 0; i < listing.keils.size(); ++i) ShowKeilBlock(listing.keils[i], i + 1, listing, state);
  return 0;
}

std::string KeilListJson(const KeilListing& listing, const RunState& state) {
  std::string json = "{\n  \"kit\": {";
  const std::optional<KitIdentity>& identity = state.identity;
  json += "\"name\": " + JsonText(identity ? std::optional<std::string>(identity->name) : std::nullopt);
  json += ", \"publisher\": " + JsonText(identity ? std::optional<std::string>(identity->publisher) : std::nullopt);
  json += ", \"version\": " + JsonText(identity ? std::optional<std::string>(identity->version) : std::nullopt);
  json += ", \"kind\": " + JsonText(KitKindName(state.kit)) + "},\n";
  json += "  \"entryKey\": " + JsonText(identity ? std::optional<std::string>(EntryFullKeyName(*identity)) : std::nullopt);
  json += ",\n  \"unreadableRoots\": [";
  for (std::size_t i = 0; i < listing.unreadableRoots.size(); ++i) {
    json += (i == 0 ? "" : ", ") + JsonText(std::string_view(listing.unreadableRoots[i]));
  }
  json += "],\n  \"keils\": [";
  for (std::size_t i = 0; i < listing.keils.size(); ++i) {
    const ListedKeil& keil = listing.keils[i];
    json += i == 0 ? "\n    {" : ",\n    {";
    json += "\"folder\": " + JsonText(std::string_view(keil.found.root));
    json += ", \"foundBy\": " + JsonText(std::string_view(SourceName(keil.found.source)));
    json += ", \"foundWhere\": " + JsonText(std::string_view(keil.found.where));
    json += ", \"canTakeDriver\": " + JsonBool(keil.fit.fit == Fit::kTakes);
    json += ", \"whyNot\": " +
            JsonText(keil.fit.fit == Fit::kTakes ? std::nullopt : std::optional<std::string>(FitName(keil.fit.fit)));
    json += ", \"state\": " + JsonText(keil.state ? std::optional<std::string>(StateName(*keil.state)) : std::nullopt);
    json += ", \"files\": [";
    for (std::size_t f = 0; f < keil.files.files.size(); ++f) {
      const KitFile& file = keil.files.files[f];
      json += f == 0 ? "{" : ", {";
      json += "\"name\": " + JsonText(std::string_view(file.name)) + ", \"state\": " + JsonText(std::string_view(FileStateName(file.state)));
      json += ", \"versionThere\": " +
              JsonText(file.versionThere ? std::optional<std::string>(file.versionThere->Text()) : std::nullopt);
      json += ", \"versionKit\": " +
              JsonText(file.versionKit ? std::optional<std::string>(file.versionKit->Text()) : std::nullopt) + "}";
    }
    json += "], \"listedVersion\": " + JsonText(keil.listedVersion);
    json += ", \"repairable\": " + JsonBool(keil.repairable);
    json += ", \"chosen\": " + JsonBool(keil.chosen);
    json += ", \"rule\": " +
            JsonText(keil.chosen ? std::optional<std::string>(TextOf(Language::kEnglish, RuleOf(listing.choice)))
                             : std::nullopt) +
            "}";
  }
  json += listing.keils.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return json;
}

int ShowKeilListJson(const RunState& state) {
  const KeilListing listing = ListKeils(state);
  platform::WriteText(KeilListJson(listing, state), platform::kCodePageUtf8);
  return listing.keils.empty() ? 2 : 0;
}


}  // namespace app
