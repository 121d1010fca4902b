/*
 * Works out, by reading only, what a section would meet and change in a Keil folder. PlanKitFiles
 * pairs each kit file with its namesake in C51\BIN; Compare sets the state and the version there,
 * and IsHeld then builds on that state. The TOOLS.INI side is a change of text into text, which
 * FitOf uses on the file as it stands to tell whether each line finds a place. OlderThanThere
 * draws on both the finished file plan and CompareVersions.
 */
#include "app/run/plan.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "toolsini/line_edit.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

// Opens the namesake, then tells how it compares with the kit's file:
// their sizes first, then the two side by side, in pieces, up to the first
// byte that differs. Each byte compared is read once.
void Compare(const kit::DriverFile& kitFile, const std::string& pathThere, KitFile* file) {
  platform::FileHandle opened = nullptr;
  std::uint64_t size = 0;
  switch (platform::OpenToRead(pathThere, true, &opened, &size)) {
    case platform::ReadResult::kMissing: file->state = KitFileState::kAbsent; return;
    case platform::ReadResult::kFailed: file->state = KitFileState::kUnreadable; return;
    case platform::ReadResult::kRead: break;
  }
  platform::FileCloser there(opened);
  // Taken before the returns below, so that a namesake of another size, or one whose kit file
  // could not be read, still has its version for Older().
  file->versionThere = kit::FileVersionOf(
      [&](std::uint64_t offset, std::size_t want) {
        std::string bytes(want, '\0');
        std::size_t got = 0;
        // A failed read hands back an empty string and a short one only what was read, so the zero
        // bytes that pad the string are never taken for file content.
        if (!platform::ReadAt(there.get(), offset, bytes.data(), want, &got)) got = 0;
        bytes.resize(got);
        return bytes;
      },
      size);
  if (kitFile.read != platform::ReadResult::kRead) {
    file->state = KitFileState::kUnreadable;
    return;
  }
  if (size != kitFile.size) {
    file->state = KitFileState::kDiffers;
    return;
  }
  // Equal sizes are certain from here on. The buffer is the smaller of the file's size and
  // kPieceSize, and the callback reads piece.size() bytes into it, so no piece may be longer than
  // that.
  std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kit::kPieceSize)), '\0');
  std::uint64_t at = 0;
  bool thereRead = true;
  bool same = true;
  const bool kitRead = kit::ReadDriverFile(
      kitFile,
      [&](std::string_view piece) {
        std::size_t got = 0;
        // A short read counts as a failed one: the namesake no longer has the bytes its size
        // promised, and nothing can be said about the rest.
        thereRead = platform::ReadAt(there.get(), at, buffer.data(), piece.size(), &got).ok() && got == piece.size();
        same = thereRead && std::string_view(buffer.data(), got) == piece;
        at += got;
        return same;
      },
      false);
  // A false kitRead does not tell why the reading ended, since the callback also ends it at a
  // difference. With `same` still true, the kit's side failed; with `same` false and thereRead
  // true, the bytes really differ.
  if (!thereRead || (!kitRead && same)) {
    file->state = KitFileState::kUnreadable;
  } else {
    file->state = same ? KitFileState::kSame : KitFileState::kDiffers;
  }
}

// uVision holds the driver it has loaded open for reading, sharing it for
// reading only: the copy cannot replace it, but a namesake with the kit's
// bytes needs no replacing. One held without any sharing cannot even be
// compared.
bool IsHeld(const KitFile& file, const std::string& pathThere) {
  switch (file.state) {
    case KitFileState::kDiffers: return platform::IsHeldOpen(pathThere, true);
    // The state may be kUnreadable because of the kit's own file, so the namesake is still asked
    // whether it is held.
    case KitFileState::kUnreadable: return platform::IsHeldOpen(pathThere, false);
    case KitFileState::kAbsent:
    case KitFileState::kSame: return false;
  }
  return false;
}

}  // namespace

bool IsSafeInQuotes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '%' || (byte >= 0x01 && byte <= 0x1f)) return false;
  }
  return true;
}

std::string BinFolderOf(const std::string& keilRoot) { return keilRoot + "\\C51\\BIN"; }

bool SaysEachDriverFile(const kit::Kit& kit) { return kit.kind == kit::Kind::kOneFile; }

KitFilesPlan PlanKitFiles(const kit::Kit& kit, const std::string& keilRoot) {
  KitFilesPlan plan;
  plan.bin = BinFolderOf(keilRoot);
  plan.kitListed = kit.filesListed;
  // The plan goes back with no files and binListed still false, so callers must look at kitListed
  // before they read anything into either.
  if (!plan.kitListed) return plan;
  std::vector<std::string> names = kit.Names();
  std::vector<std::string> binNames;
  // When this fails, a file left at kAbsent is not proven absent; binListed has to be asked first,
  // as Find does.
  plan.binListed = platform::ListFiles(plan.bin, &binNames);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return toolsini::LessIgnoringCase(a, b);
  });
  for (std::string& name : names) {
    KitFile file;
    file.name = name;
    file.nameThere = name;
    if (const kit::DriverFile* kitFile = kit.Find(name); kitFile != nullptr && kitFile->read == platform::ReadResult::kRead) {
      file.versionKit = kit::FileVersionOf(
          [&](std::uint64_t offset, std::size_t size) { return kit::ReadSome(*kitFile, offset, size); }, kitFile->size);
    }
    const auto there = std::find_if(binNames.begin(), binNames.end(),
                                    [&](const std::string& other) { return toolsini::EqualsIgnoringCase(other, name); });
    if (there != binNames.end()) {
      // Keeps the spelling on disk for the path: a kit's "Drv.dll" that meets "DRV.DLL" has that
      // as nameThere, while `name` stays "Drv.dll".
      file.nameThere = *there;
      Compare(*kit.Find(name), plan.PathThere(file), &file);
      // Must follow Compare: before it the state is still kAbsent, and IsHeld would answer false
      // without looking.
      file.held = IsHeld(file, plan.PathThere(file));
    }
    plan.files.push_back(std::move(file));
  }
  return plan;
}

const KitFile* KitFilesPlan::Find(std::string_view name) const {
  if (!kitListed || !binListed) return nullptr;
  // Compares with regard to case, unlike the pairing in PlanKitFiles, so the name must be spelled
  // as the kit spells it. The pointer leads into this plan's own list and is good only as long as
  // that list stands unchanged.
  const auto found = std::find_if(files.begin(), files.end(), [&](const KitFile& file) { return file.name == name; });
  return found == files.end() ? nullptr : &*found;
}

// A plan without files gives true, also when a folder could not be listed.
bool NoneHeld(const KitFilesPlan& plan) {
  return std::none_of(plan.files.begin(), plan.files.end(), [](const KitFile& file) { return file.held; });
}

std::optional<std::string> LinkOnTheWay(const std::string& keilRoot, const std::vector<std::string>& files) {
  // Goes from the outer folder to the inner one, and to the files last, so the path named is the
  // outermost link.
  for (const std::string& folder : {keilRoot + "\\C51", BinFolderOf(keilRoot)}) {
    if (platform::LinkKindOf(folder) != platform::LinkKind::kNone) return folder;
  }
  for (const std::string& file : files) {
    if (platform::LinkKindOf(file) == platform::LinkKind::kLink) return file;
  }
  return std::nullopt;
}

std::optional<std::string> LinkBelowRoot(const kit::Kit& kit, const std::string& keilRoot) {
  std::vector<std::string> files = {keilRoot + "\\TOOLS.INI"};
  for (const std::string& name : kit.Names()) files.push_back(BinFolderOf(keilRoot) + "\\" + name);
  return LinkOnTheWay(keilRoot, files);
}

std::string CopyLine(std::string_view keilRoot) {
  std::string line = "copy .\\DLL\\* \"";
  line.append(keilRoot).append("\\C51\\BIN\"");
  return line;
}

ToolsIniChange PlanToolsIniChange(EditKind kind, ScriptBody body, std::string_view before) {
  // A take-out fills only `removed`, the other kinds only `unplaced`. For an add, `unplaced` must
  // be looked at before `after` is used, because a link section writes all its lines or none.
  ToolsIniChange change;
  if (kind == EditKind::kTakeOut) {
    change.after = toolsini::TakeOutTaggedLines(before, body, &change.removed);
  } else {
    change.after = toolsini::EditToolsIniTextLines(before, body, kind == EditKind::kRemove, &change.unplaced);
  }
  return change;
}

bool MayEditToolsIni(EditKind kind, ScriptBody body) {
  return kind == EditKind::kTakeOut || toolsini::AnyEntry(body);
}

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  // The leading dotted numbers; nullopt when there is none.
  const auto numbers = [](std::string_view text) -> std::optional<std::vector<std::uint64_t>> {
    std::vector<std::uint64_t> parts;
    std::size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      std::uint64_t part = 0;
      for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // The cap keeps a long run of digits from overflowing: at most ten times the cap plus 9 is
        // ever formed, far below the 64-bit limit. Two parts that both reach the cap count as
        // equal.
        part = std::min<std::uint64_t>(part * 10 + static_cast<std::uint64_t>(text[at] - '0'), 1'000'000'000'000);
      }
      parts.push_back(part);
      // A dot is stepped over only when a digit follows, so "2.1." and "2.1.beta" both end as 2
      // and 1.
      if (at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9') ++at;
      else break;
    }
    if (parts.empty()) return std::nullopt;
    return parts;
  };
  const std::optional<std::vector<std::uint64_t>> left = numbers(a);
  const std::optional<std::vector<std::uint64_t>> right = numbers(b);
  if (!left || !right) return std::nullopt;
  for (std::size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
    // The shorter version is filled up with zeros: 2.1 against 2.1.3 is equal twice, then 0
    // against 3 gives -1.
    const std::uint64_t x = i < left->size() ? (*left)[i] : 0;
    const std::uint64_t y = i < right->size() ? (*right)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

OlderDriver OlderThanThere(const KitFilesPlan& plan, const std::optional<std::string>& kitVersion,
                           const std::optional<std::string>& listedVersion) {
  OlderDriver older;
  for (const KitFile& file : plan.files) {
    // Points into the plan, which must outlive the result.
    if (file.Older()) older.files.push_back(&file);
  }
  // Versions that cannot be compared count as equal here, so text without a leading number never
  // makes the kit older.
  if (kitVersion && listedVersion && CompareVersions(*kitVersion, *listedVersion).value_or(0) < 0) {
    older.listed = listedVersion;
  }
  return older;
}

KeilFit FitOf(ScriptBody body, const std::string& keilRoot) {
  KeilFit fit;
  if (!platform::IsFolder(BinFolderOf(keilRoot))) {
    fit.fit = Fit::kNoBin;
    return fit;
  }
  // Without an entry to write, TOOLS.INI does not matter, and the folder takes the driver even if
  // that file is missing.
  if (!MayEditToolsIni(EditKind::kAdd, body)) return fit;
  std::string text;
  switch (platform::ReadWholeFile(keilRoot + "\\TOOLS.INI", &text)) {
    case platform::ReadResult::kRead: break;
    case platform::ReadResult::kMissing:
      fit.fit = Fit::kNoToolsIni;
      // Planned against empty text, so that the caller can still name the lines that have no
      // place.
      fit.unplaced = PlanToolsIniChange(EditKind::kAdd, body, {}).unplaced;
      return fit;
    case platform::ReadResult::kFailed:
      fit.fit = Fit::kUnreadable;
      return fit;
  }
  // The same planning as for the section's own edit, so this verdict and the edit agree as long as
  // the file stays the same.
  fit.unplaced = PlanToolsIniChange(EditKind::kAdd, body, text).unplaced;
  if (!fit.unplaced.empty()) fit.fit = Fit::kNoPlace;
  return fit;
}

}  // namespace app
