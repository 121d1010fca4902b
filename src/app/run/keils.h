// The listing of the Keil installations: every one on the machine, with
// this kit's state in each, as text or JSON; what /list shows, what /all
// installs into, what /repair judges a folder by and what the question of
// an interactive run offers. Reads, never writes: no lock, no folding of
// earlier entries.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/run/keil_choice.h"
#include "app/run/plan.h"
#include "app/run/run_state.h"
#include "app/run/script.h"
#include "discovery/keil_search.h"
#include "kit/kit.h"

namespace app {

// This kit's state in a Keil folder, by its link sections' lines and its
// driver files (remove-section lines do not count).
enum class KitState {
  kNotInstalled,  // no line of the kit, no file with its bytes
  kWhole,         // every line there exactly, every file with the kit's bytes
  kOtherVersion,  // its lines and files there, not all as this kit has them
  kDamaged,       // lines without files, or files without lines
};

struct ListedKeil {
  discovery::FoundKeil found;  // the folder, and where it was found
  KeilFit fit;                 // whether it can take the driver
  std::optional<KitState> state;  // nullopt: the kit has no link section
  bool linesWithoutFiles = false;  // kDamaged: which damage
  KitFilesPlan files;              // the kit's files against its C51\BIN
  std::optional<std::string> listedVersion;  // what the kit's entry lists for it
  bool chosen = false;                       // a plain run would choose it
  // Listed by the entry at this kit's version and not whole, where it can
  // take the driver: /repair writes there (RepairWrites).
  bool repairable = false;
};

// Whether /repair writes into a folder that the entry lists at the run's
// version: one that can take the driver, where the kit is not whole.
bool RepairWrites(const ListedKeil& keil);

struct KeilListing {
  std::vector<ListedKeil> keils;
  KeilChoice choice;  // a plain run's, for the first link section
  std::vector<std::string> unreadableRoots;  // uninstall roots that could not be opened

  // The folders that can take the driver, in the list's order.
  std::vector<const ListedKeil*> Takers() const;
};

// Every Keil installation that any source finds, in the order the sources
// are searched (the uninstall list in both views, the entries whose key is
// not their name, Keil's own key, the user's entries, the usual folders); a
// folder found twice keeps its first place (compared without regard to
// case), and this kit's state in each.
KeilListing ListKeils(const RunState& state);

// One Keil folder as the listing judges it: whether it can take the driver,
// the kit's state and files there, and what the kit's entry lists for it.
ListedKeil JudgeKeil(const RunState& state, discovery::FoundKeil found);

// One block per Keil, in the run's language; numbered from 1 when `numbered`
// (the question of an interactive run), else by its place in the list.
void ShowKeilBlock(const ListedKeil& keil, std::size_t number, const KeilListing& listing, const RunState& state);

// /list: every block; exit code 0, 2 when no Keil was found.
int ShowKeilList(const RunState& state);

// /list /json: the same facts as one JSON document (UTF-8) on standard
// output, nothing else.
int ShowKeilListJson(const RunState& state);

// The listing as JSON text, for ShowKeilListJson and tests.
std::string KeilListJson(const KeilListing& listing, const RunState& state);

}  // namespace app
