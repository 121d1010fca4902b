#include "app/entry/kept_copy.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <tuple>
#include <vector>

#include "app/run/interpreter.h"
#include "app/words/messages.h"
#include "app/run/kit_view.h"
#include "app/words/run_log.h"
#include "discovery/uninstall_scan.h"
#include "kit/program_file.h"
#include "kit/sha256.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"
#include "toolsini/tools_ini.h"

namespace app {
namespace {

using platform::RegistryTree;

// A version as the folder name that releases before this one gave it:
// ASCII letters, digits and ".-_+" kept, any other byte "_"; "0" for none.
// Two versions could share one ("2.1 beta", "2.1_beta"; "2.1a", "2.1A" to a
// file system that ignores case): only read, to find copies kept so.
std::string EarlierVersionFolder(std::string_view version) {
  std::string name;
  for (const char c : version) {
    const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                      std::string_view(".-_+").find(c) != std::string_view::npos;
    name.push_back(kept ? c : '_');
  }
  while (!name.empty() && name.back() == '.') name.pop_back();
  if (name.empty() || name == ".") return "0";
  return name;
}

// Whether Windows reserves the name for a device ("con", "nul.2", "lpt1").
bool IsDeviceName(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

// The same place with another version folder.
KeptCopy InFolder(KeptCopy kept, const std::string& versionFolder) {
  kept.folder = kept.keyFolder + "\\" + versionFolder;
  kept.file = kept.folder + "\\LinkSetup.exe";
  return kept;
}

// The bytes of the program's file up to its kit (a one-file kit's, which
// the run checked against its table), when they are the program that runs.
std::optional<std::string> OwnProgram(const kit::Kit& kit) {
  platform::FileHandle own = platform::OwnFile();
  const std::uint64_t size = kit.KeptAsProgramFile() ? kit.programSize : platform::FileSize(own);
  if (own == nullptr || size == 0 || size > std::uint64_t{1} << 30) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  if (!platform::ReadAt(own, 0, bytes.data(), bytes.size(), &got) || got != bytes.size()) return std::nullopt;
  if (!kit::FileMatchesImage(bytes, platform::OwnImage(), platform::OwnImageBase())) return std::nullopt;
  return bytes;
}

// The program's own file, the kit and its signature with it, appended
// through `out` in pieces.
platform::FileStatus AppendOwnFile(platform::FileHandle out) {
  platform::FileHandle own = platform::OwnFile();
  return kit::AppendFile(own, platform::FileSize(own), out);
}

// The folder name of each listed version's kept copy, as it stands.
std::vector<std::string> NeededVersionFolders(const std::string& keyName, const std::vector<std::string>& versions) {
  std::vector<std::string> needed;
  for (const std::string& version : versions) {
    if (const std::optional<KeptCopy> kept = ExistingKeptCopyOf(keyName, version)) {
      needed.push_back(kept->folder.substr(kept->keyFolder.size() + 1));
    }
  }
  return needed;
}

// A folder that a running kept copy keeps from going now goes at the next
// restart, after what it holds; <Program Files>\LinkSetup only when no
// other kit keeps a copy there.
void RemoveFolderNowOrAtRestart(const std::string& folder, std::string_view onlyChild = {}) {
  if (platform::RemoveFolder(folder) || !platform::IsFolder(folder)) return;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  if (!platform::ListFiles(folder, &files, &folders)) return;
  const bool onlyThat = files.empty() && folders.size() == 1 && toolsini::EqualsIgnoringCase(folders[0], onlyChild);
  if (!onlyChild.empty() && !onlyThat) return;
  if (platform::DeleteAtRestart(folder)) LogOnly(folder + " is deleted at the next restart");
}

}  // namespace

std::string WithoutTrailingBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

std::optional<std::string> ProgramFilesFolder() {
  platform::RegKey key = nullptr;
  if (platform::OpenKey(RegistryTree::kMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", &key) != 0) {
    return std::nullopt;
  }
  char folder[platform::kRegTextBytes];
  unsigned long byteCount = 0;
  const bool read = discovery::ReadTextValue(key, "ProgramFilesDir", folder, &byteCount);
  platform::CloseKey(key);
  if (!read || folder[0] == '\0') return std::nullopt;
  return WithoutTrailingBackslashes(folder);
}

std::string VersionFolder(std::string_view version) {
  const std::string earlier = EarlierVersionFolder(version);
  // Its own name when that is the version exactly, in lower case: no other
  // version maps to it, with or without regard to case.
  const bool plain = earlier == version && !IsDeviceName(earlier) &&
                     std::none_of(version.begin(), version.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (plain) return earlier;
  // Else the name shows what it safely can, and "~" (which no plain name
  // holds) with a hash of the version as written tells versions apart.
  return earlier + "~" + kit::Sha256Hex(version).substr(0, 8);
}

std::optional<KeptCopy> KeptCopyOf(const std::string& keyName, std::string_view version) {
  const std::optional<std::string> programFiles = ProgramFilesFolder();
  if (!programFiles) return std::nullopt;
  KeptCopy kept;
  kept.parent = *programFiles + "\\LinkSetup";
  kept.keyFolder = kept.parent + "\\" + keyName;
  return InFolder(kept, VersionFolder(version));
}

std::optional<KeptCopy> ExistingKeptCopyOf(const std::string& keyName, std::string_view version) {
  const std::optional<KeptCopy> kept = KeptCopyOf(keyName, version);
  if (!kept || platform::IsFile(kept->file)) return kept;
  const KeptCopy earlier = InFolder(*kept, EarlierVersionFolder(version));
  if (platform::IsFile(earlier.file)) return earlier;
  return kept;
}

std::optional<Phrase> MakeFolder(const std::string& folder) {
  if (platform::LinkKindOf(folder) != platform::LinkKind::kNone) return Phrase(messages::kReasonIsLink, {folder});
  if (platform::IsFolder(folder)) return std::nullopt;
  if (const platform::FileStatus made = platform::CreateFolder(folder); !made) {
    return Phrase(messages::kReasonCannotMake, {folder, CauseOf(made)});
  }
  return std::nullopt;
}

namespace {

// Holds the folder for the scope of `held`; why not, where it cannot.
std::optional<Phrase> Held(const std::string& folder, platform::HeldFolders& held) {
  platform::FileStatus failure;
  switch (held.Hold(folder, false, &failure)) {
    case platform::HoldResult::kHeld:
    case platform::HoldResult::kMissing:
      return std::nullopt;
    case platform::HoldResult::kLink:
      return Phrase(messages::kReasonIsLink, {folder});
    case platform::HoldResult::kFailed:
      break;
  }
  return Phrase(messages::kReasonCannotMake, {folder, CauseOf(failure)});
}

}  // namespace

PreparedCopy::~PreparedCopy() {
  try {
    platform::CloseFile(*file.put());
    *file.put() = nullptr;
    if (!fresh.empty()) std::ignore = platform::RemoveFile(fresh);
    held.reset();
    if (!placed) {
      for (auto folder = made.rbegin(); folder != made.rend(); ++folder) std::ignore = platform::RemoveFolder(*folder);
    }
  } catch (...) {
    // Out of memory while the run unwinds: what is left stays.
  }
}

std::shared_ptr<PreparedCopy> PrepareKeptCopy(const KeptCopy& kept, const kit::Kit& kit) {
  auto prepared = std::make_shared<PreparedCopy>();
  prepared->kept = kept;
  const auto failed = [&](Phrase reason) {
    prepared->failure = std::move(reason);
    return prepared;
  };
  // Each held once made: nobody puts a link in its place while the copy is
  // written and until it is in place.
  for (const std::string& folder : {kept.parent, kept.keyFolder, kept.folder}) {
    const bool there = platform::IsFolder(folder);
    if (std::optional<Phrase> refused = MakeFolder(folder)) return failed(*refused);
    if (!there) prepared->made.push_back(folder);
    if (std::optional<Phrase> refused = Held(folder, *prepared->held)) return failed(*refused);
  }
  if (platform::LinkKindOf(kept.file) == platform::LinkKind::kLink) return failed(Phrase(messages::kReasonIsLink, {kept.file}));
  const bool ownFileHoldsKit = kit.KeptAsProgramFile();
  // Run from the kept copy itself: it is in place already.
  if (ownFileHoldsKit && kit::IsRunningProgram(kept.file)) {
    prepared->placed = true;
    return prepared;
  }
  const std::optional<std::string> own = OwnProgram(kit);
  if (!own) return failed(Phrase(messages::kReasonReplaced));
  std::optional<std::string> image;
  if (!ownFileHoldsKit) {
    if (std::optional<Phrase> reason = KitUnfit(kit)) return failed(*reason);
    image = kit::WithoutSignature(*own);
    if (!image) return failed(Phrase(messages::kReasonCannotWriteProgram, {kept.file}));
  }
  const std::string fresh = toolsini::FreshNameBeside(kept.file);
  if (const platform::FileStatus created = platform::CreateToWrite(fresh, prepared->file.put()); !created) {
    return failed(Phrase(messages::kReasonCannotWrite, {kept.file, CauseOf(created)}));
  }
  prepared->fresh = fresh;
  if (ownFileHoldsKit) {
    if (const platform::FileStatus written = AppendOwnFile(prepared->file.get()); !written) {
      return failed(Phrase(messages::kReasonCannotWrite, {kept.file, CauseOf(written)}));
    }
  } else {
    kit::KitToc toc;
    if (const std::optional<kit::PackFailure> packed = kit::WriteProgramAndKit(*image, kit, prepared->file.get(), &toc)) {
      return failed(PackFailureReason(*packed, kept.file));
    }
  }
  platform::FlushBeside(prepared->file.get());
  return prepared;
}

std::optional<Phrase> PlaceKeptCopy(PreparedCopy& prepared) {
  if (prepared.failure) return prepared.failure;
  if (prepared.fresh.empty()) return std::nullopt;  // the running copy itself
  platform::FileStatus status = platform::Flushed(prepared.file.get());
  platform::CloseFile(*prepared.file.put());
  *prepared.file.put() = nullptr;
  if (status) status = platform::ReplaceFileWith(prepared.fresh, prepared.kept.file);
  if (!status) return Phrase(messages::kReasonCannotWrite, {prepared.kept.file, CauseOf(status)});
  prepared.fresh.clear();
  prepared.placed = true;
  return std::nullopt;
}

namespace {

// The kept copy's file goes (the running one itself is moved aside and
// deleted at the next restart), while its folders are held.
std::optional<Phrase> RemoveKeptFile(const KeptCopy& kept) {
  platform::HeldFolders held;
  for (const std::string& folder : {kept.parent, kept.keyFolder, kept.folder}) {
    if (std::optional<Phrase> refused = Held(folder, held)) return refused;
  }
  if (platform::IsFile(kept.file) || platform::LinkKindOf(kept.file) == platform::LinkKind::kLink) {
    if (kit::IsRunningProgram(kept.file)) {
      platform::ReleaseOwnFile();
      const std::string parked = kept.folder + "\\" + platform::RandomName() + ".remove";
      if (!platform::ReplaceFileWith(kept.file, parked) || !platform::DeleteAtRestart(parked) ||
          !platform::DeleteAtRestart(kept.folder)) {
        return Phrase(messages::kReasonCannotMarkForDeletion, {kept.file});
      }
      LogOnly("the kept copy " + kept.file + " is deleted at the next restart");
      return std::nullopt;
    }
    if (const platform::FileStatus removed = platform::RemoveFile(kept.file); !removed) {
      return Phrase(messages::kReasonCannotDelete, {kept.file, CauseOf(removed)});
    }
    LogOnly("deleted the kept copy " + kept.file);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Phrase> RemoveKeptCopy(const KeptCopy& kept) {
  for (const std::string& folder : {kept.parent, kept.keyFolder, kept.folder}) {
    if (platform::LinkKindOf(folder) != platform::LinkKind::kNone) return Phrase(messages::kReasonIsLink, {folder});
  }
  if (std::optional<Phrase> refused = RemoveKeptFile(kept)) return refused;
  std::ignore = platform::RemoveFolder(kept.folder);
  return std::nullopt;
}


std::optional<Phrase> RemoveUnneededCopies(const std::string& keyName, const std::vector<std::string>& versions) {
  const std::optional<KeptCopy> any = KeptCopyOf(keyName, "");
  if (!any) return Phrase(messages::kReasonNoProgramFiles);
  std::vector<std::string> files;
  std::vector<std::string> folders;
  if (platform::LinkKindOf(any->keyFolder) == platform::LinkKind::kNone) {
    std::ignore = platform::ListFiles(any->keyFolder, &files, &folders);
  }
  const std::vector<std::string> needed = NeededVersionFolders(keyName, versions);
  for (const std::string& folder : folders) {
    if (std::any_of(needed.begin(), needed.end(), [&](const std::string& name) { return toolsini::EqualsIgnoringCase(name, folder); })) {
      continue;
    }
    if (std::optional<Phrase> reason = RemoveKeptCopy(InFolder(*any, folder))) return reason;
  }
  if (versions.empty() && platform::LinkKindOf(any->keyFolder) == platform::LinkKind::kNone &&
      platform::LinkKindOf(any->parent) == platform::LinkKind::kNone) {
    RemoveFolderNowOrAtRestart(any->keyFolder);
    RemoveFolderNowOrAtRestart(any->parent, keyName);
  }
  return std::nullopt;
}

int RunKeptCopy(const std::string& kept, const std::string& folder, const RunOptions& options, const kit::Kit& kit) {
  const std::string keil = ProgramArgument("/keil=" + folder);
  std::string passed;
  if (options.askedLanguage) passed += options.askedLanguage == Language::kEnglish ? " /lang=en" : " /lang=zh";
  if (options.logPath) {
    passed.push_back(' ');
    passed += ProgramArgument("/log=" + platform::FullPath(kit.OwnFilePath(*options.logPath)));
  }
  const auto run = [&](const std::string& arguments) {
    // Its own banner and closing text would stand in the middle of this run.
    std::ignore = platform::SetEnvironmentValue(kStartedByRunVariable, "1");
    int exitCode = platform::RunProgram(kept, arguments + passed);
    if (exitCode == kExitBadArguments && !passed.empty()) {
      LogOnly("the kept copy " + kept + " refused " + passed + ": started again without");
      exitCode = platform::RunProgram(kept, arguments);
    }
    std::ignore = platform::SetEnvironmentValue(kStartedByRunVariable, "");
    return exitCode;
  };
  if (!options.repair) return run("/uninstall /S " + keil);
  const std::string force = options.force ? " /force" : "";
  const int exitCode = run("/repair /S " + keil + force);
  if (exitCode != kExitBadArguments) return exitCode;
  LogOnly("the kept copy " + kept + " refused /repair: started again to install into " + folder);
  return run("/S " + keil + force);
}

}  // namespace app
