// The substitute platform layer of the native build. Its registry follows
// the 8-bit API's rules: names compare without regard to case, subkeys
// enumerate sorted without regard to case (as Wine shows them), a value that
// does not fit the caller's buffer is not read, and a string's NUL counts.
#include "platform/platform_fake.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "platform/platform.h"

namespace {

// Stands in for Windows on a POSIX machine, so that the program can run natively against a made-up
// registry, console, clock and process list while its files are real ones on disk. One State
// object, reached through S(), holds the made-up machine. The functions in namespace fake set it
// up and read it back, and those in namespace platform act on it for the program. A platform
// function that can be made to fail passes through Enter first, which counts the call, runs
// planned actions and decides on an injected failure. Reset brings back a fresh machine, so it
// belongs between tests, once the keys handed out before are no longer used.
constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorMoreData = 234;
constexpr long kErrorNoMoreItems = 259;
constexpr long kErrorInjected = 1117;  // ERROR_IO_DEVICE

// Transparent: a lookup by a part of a path allocates nothing.
struct CaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      const auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
      const auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
      return lx < ly;
    });
  }
};

// One registry key. A parent owns its children through the map, so erasing an entry destroys the
// whole subtree with its values.
struct Node {
  std::string name;
  std::map<std::string, std::unique_ptr<Node>, CaseLess> children;
  // Raw bytes as stored, closing NULs included; a string "Kit" takes four bytes here. The default
  // value has the empty name.
  std::map<std::string, std::string, CaseLess> values;
  std::set<std::string, CaseLess> multi;  // the values that are REG_MULTI_SZ
  // Checked on the key being opened, not on the keys passed through on the way, so a subkey of a
  // denied key still opens by its full path.
  bool denyOpen = false;
};

}  // namespace

// A file opened to read or write in pieces: a native file, or the program's
// own file, which the fake keeps in memory.
struct platform::OpenFile {
  int fd = -1;
  bool own = false;
  std::uint64_t appended = 0;
  bool writable = false;  // as Windows, a handle opened to read cannot write or flush
  platform::FileStatus flushed;  // FlushBeside's outcome
  std::string heldAs;  // opened without write or delete sharing: its native path
};

namespace {

struct State {
  Node hklm;
  Node hkcu;
  std::string fixedDrives;
  std::string programPath = "C:\\Kit\\LinkSetup.exe";
  unsigned uiLanguage = 0x0409;  // English (United States)
  platform::FileStatus injectedFailure{platform::FileCause::kOther, 1117};  // ERROR_IO_DEVICE
  std::optional<std::string> ownFile;
  bool ownFileHeld = false;
  platform::OpenFile ownOpen{-1, true, 0, false, {}, {}};  // the own file, to read in pieces
  // Files this run holds open without delete sharing (OpenToRead), by
  // their tidy native path, and how many times.
  std::map<std::string, int> runHolds;
  std::string ownImage;
  std::uint64_t ownImageBase = 0x140000000;
  std::vector<std::string> pendingDeletes;
  std::set<platform::RegistryKey*> openKeys;  // a close that failed leaves its key here
  bool windows64 = true;  // a 32-bit program on 64-bit Windows, as the 32-bit exe mostly runs
  bool interactive = false;
  std::vector<std::string> inputLines;
  std::size_t inputRead = 0;
  unsigned codePage = 936;
  std::string transcript;
  std::string taggedTranscript;
  unsigned lastTextCodePage = ~0u;
  std::vector<std::string> commands;
  std::vector<std::string> interpreters;
  std::vector<std::string> interpreterLines;
  std::map<std::string, std::string> environment;
  std::set<std::string> otherReparse;  // native paths
  unsigned long long randomNames = 0;
  std::vector<std::pair<std::string, int>> commandResults;
  std::function<int(const std::string&, const std::string&)> programRunner;
  std::vector<std::string> processes;
  bool echo = true;
  long callCount = 0;
  long failCall = 0;
  std::vector<fake::Op> callLog;
  std::map<fake::Op, std::pair<long, long>> failFrom;  // first failing call, how many (-1: all)
  std::map<fake::Op, long> opCalls;
  std::vector<std::tuple<fake::Op, long, std::function<void()>>> beforeCalls;
  std::uint64_t now = 0;
  std::map<std::string, std::uint64_t> heldByOthers;  // native path -> until
  std::map<std::string, bool> filesHeld;              // native path -> shared for reading
  int locksHeld = 0;
  platform::OutputObserver* observer = nullptr;
  int logFd = -1;
  std::vector<std::string> logAppends;
  std::vector<platform::HeldFolder*> heldFolders;
  bool linksOwnedByAdministrators = false;
  bool changesRefused = false;
  std::vector<std::string> refusedChanges;
};

// Built at the first use, so controls called during static initialization of another file find it
// ready.
State& S() {
  static State state;
  return state;
}

// Counts the call and says whether the test wants it to fail.
bool Enter(fake::Op op) {
  State& s = S();
  ++s.callCount;
  s.callLog.push_back(op);
  // Taken before the actions run, so operations that an action itself performs do not change which
  // call this one counts as.
  const long nthOfOp = ++s.opCalls[op];
  // An action may change the machine or plan a failure with FailOperation, and this same call
  // already sees it, because the failure is looked up afterwards. It must not register further
  // actions with BeforeCall: that could reallocate the vector this loop walks.
  for (const auto& [when, nth, action] : s.beforeCalls) {
    if (when == op && nth == nthOfOp) action();
  }
  if (s.failCall != 0 && s.callCount == s.failCall) return true;
  const auto it = s.failFrom.find(op);
  if (it == s.failFrom.end() || nthOfOp < it->second.first) return false;
  // With {2, 3} the calls 2, 3 and 4 fail and call 5 works again, since 5 < 2 + 3 is false. A
  // negative count keeps failing from the first one on.
  return it->second.second < 0 || nthOfOp < it->second.first + it->second.second;
}

// What a refused change calls, besides failing it (fake::OnRefusedChange).
std::function<void(const std::string&)>& RefusedChangeHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// Whether the run refuses changes now (platform::RefuseChanges); such a
// change is recorded, and told to the handler, as `what` and its path.
bool Refused(fake::Op op, std::string_view path) {
  State& s = S();
  if (!s.changesRefused) return false;
  const std::string what = std::string(fake::OpName(op)) + (path.empty() ? "" : " " + std::string(path));
  s.refusedChanges.push_back(what);
  if (RefusedChangeHandler()) RefusedChangeHandler()(what);
  return true;
}

constexpr platform::FileStatus kRefusedStatus{platform::FileCause::kAccessDenied, 5};  // ERROR_ACCESS_DENIED

// Cuts at backslashes and keeps empty parts: "A\B" gives "A" and "B", "A\" gives "A" and "", and
// an empty path gives one empty part. Find and CreateKey use those empty parts to refuse a
// malformed path.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The comparison is <= so that a path ending in a backslash still yields its last, empty part;
  // the final step sets start to size + 1 and ends the loop.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Walks a relative path; nullptr when a part is missing or empty.
Node* Find(Node* from, std::string_view path) {
  if (path.empty()) return from;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) return nullptr;
    const auto it = from->children.find(part);
    if (it == from->children.end()) return nullptr;
    from = it->second.get();
    start = end + 1;
  }
  return from;
}

// The tree that a path of the controls names: HKEY_CURRENT_USER\ in front
// of it, or none for HKEY_LOCAL_MACHINE.
constexpr std::string_view kUserPrefix = "HKEY_CURRENT_USER\\";

// The tree a path of the controls names, and the path within it.
Node* TreeOf(std::string_view* path) {
  // The prefix must match exactly, case included. Callers need this call done before they use the
  // path, since it strips the prefix from it.
  if (path->substr(0, kUserPrefix.size()) != kUserPrefix) return &S().hklm;
  path->remove_prefix(kUserPrefix.size());
  return &S().hkcu;
}

// Returns the node at a path of the controls and creates what is missing on the way, so a test can
// set a deep value without adding its parents first. It passes over denyOpen, which concerns the
// program's opens.
Node* Make(std::string_view path) {
  Node* node = TreeOf(&path);
  for (const std::string& part : SplitPath(path)) {
    auto& child = node->children[part];
    // operator[] has just inserted an empty pointer for a new name; it must be filled before the
    // walk goes on.
    if (!child) {
      child = std::make_unique<Node>();
      child->name = part;
    }
    node = child.get();
  }
  return node;
}

}  // namespace

// An open key. It remembers where the last enumeration stood, so that a walk
// over the subkeys by index costs what it costs on Windows, not a search
// from the first subkey at every step.
struct platform::RegistryKey {
  Node* node;
  unsigned long enumIndex = 0;
  std::map<std::string, std::unique_ptr<Node>, CaseLess>::const_iterator enumAt;
};

namespace {

// The common end of OpenKey and OpenSubKey. A key that is missing and one that is denied give
// different codes, and the handle stays null in both cases. On success the new handle is entered
// in openKeys, where OpenKeyCount sees it until CloseKey takes it out.
long OpenAt(Node* from, std::string_view path, platform::RegKey* key) {
  *key = nullptr;
  Node* node = Find(from, path);
  if (node == nullptr) return kErrorFileNotFound;
  if (node->denyOpen) return kErrorAccessDenied;
  *key = new platform::RegistryKey{node, 0, node->children.begin()};
  S().openKeys.insert(*key);
  return 0;
}

Node* AsNode(platform::RegKey key) { return key->node; }

// The tree and the path within it that a key of `tree` at `path` is: the
// 32-bit view of HKLM\SOFTWARE is its Wow6432Node.
std::pair<Node*, std::string> Locate(platform::RegistryTree tree, const std::string& path) {
  // The user tree has a single view here, so its paths pass unchanged.
  if (tree == platform::RegistryTree::kUser) return {&S().hkcu, path};
  constexpr std::string_view kSoftware = "SOFTWARE\\";
  const std::string head = path.substr(0, kSoftware.size());
  // Two names are equal when neither sorts before the other, which gives a comparison without
  // regard to case. "Software\Kit" becomes "SOFTWARE\Wow6432Node\Kit", while "SOFTWARE" alone
  // lacks the backslash and stays as it is.
  if (tree == platform::RegistryTree::kMachine32 && !CaseLess()(head, std::string(kSoftware)) &&
      !CaseLess()(std::string(kSoftware), head)) {
    return {&S().hklm, std::string(kSoftware) + "Wow6432Node\\" + path.substr(kSoftware.size())};
  }
  return {&S().hklm, path};
}

// Code-page switches, commands and environment changes, in both transcripts.
void Record(const std::string& event) {
  S().transcript += event;
  S().taggedTranscript += event;
}

// Windows paths reach the native file system with '/' between folders.
// Whether two names are one to Windows, whose file names ignore case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The native path with each part that is not there under its own name
// taken as the entry of its folder that has it in another case: the native
// file system tells names apart by case, Windows does not.
std::string WithNamesAsThere(const std::string& native) {
  struct stat info {};
  if (native.empty() || ::lstat(native.c_str(), &info) == 0) return native;
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos || slash + 1 == native.size()) return native;
  const std::string parent = slash == 0 ? "/" : WithNamesAsThere(native.substr(0, slash));
  const std::string name = native.substr(slash + 1);
  const std::string folder = slash == 0 ? "" : parent;
  DIR* listing = ::opendir(parent.c_str());
  if (listing == nullptr) return folder + "/" + name;
  std::string found = name;
  while (const dirent* entry = ::readdir(listing)) {
    if (SameName(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(listing);
  return folder + "/" + found;
}

std::string NativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return WithNamesAsThere(native);
}


// Whether another process holds the file at the native path open.
bool FileHeld(const std::string& nativePath) { return S().filesHeld.count(nativePath) > 0; }
// A file held but shared for reading can still be read, so reads ask this and writes ask FileHeld.
bool FileHeldWithoutSharing(const std::string& nativePath) {
  const auto it = S().filesHeld.find(nativePath);
  return it != S().filesHeld.end() && !it->second;
}

// Whether another process holds the lock file at the native path now.
bool HeldByOther(const std::string& nativePath) {
  const auto it = S().heldByOthers.find(nativePath);
  // The hold ends by itself once the fake clock reaches the given time; at exactly that
  // millisecond the lock counts as free.
  return it != S().heldByOthers.end() && S().now < it->second;
}

// A failed POSIX call's errno as Windows would say it.
platform::FileStatus ErrnoStatus() {
  using platform::FileCause;
  switch (errno) {
    case ENOENT:
    case ENOTDIR: return {FileCause::kFolderMissing, 3};  // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EROFS: return {FileCause::kAccessDenied, 5};  // ERROR_ACCESS_DENIED
    case ENOSPC:
    case EDQUOT: return {FileCause::kDiskFull, 112};  // ERROR_DISK_FULL
    case EEXIST: return {FileCause::kOther, 80};      // ERROR_FILE_EXISTS
    // An errno without a counterpart above is passed on as its own number, which is then not a
    // Windows error code.
    default: return {FileCause::kOther, static_cast<unsigned long>(errno)};
  }
}

// The argument is the outcome of the POSIX call, evaluated before the body runs, so errno is still
// that call's when it is read.
platform::FileStatus Status(bool done) { return done ? platform::FileStatus{} : ErrnoStatus(); }

constexpr platform::FileStatus kHeldStatus{platform::FileCause::kHeld, 32};  // ERROR_SHARING_VIOLATION

// The names of the files (not folders) in a native folder, sorted as
// Windows lists an NTFS folder.
bool ListNativeFiles(const std::string& native, std::vector<std::string>* names,
                     std::vector<std::string>* folders = nullptr) {
  names->clear();
  if (folders != nullptr) folders->clear();
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    const std::string name = entry->d_name;
    const std::string path = native + "/" + name;
    // stat follows links: a link to a file is listed as a file, and an entry whose target is gone
    // is left out.
    if (::stat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode)) {
      names->push_back(name);
    } else if (S_ISDIR(info.st_mode) && folders != nullptr && name != "." && name != "..") {
      folders->push_back(name);
    }
  }
  ::closedir(dir);
  // readdir promises no order, so the sort also makes results the same from run to run.
  std::sort(names->begin(), names->end(), CaseLess{});
  if (folders != nullptr) std::sort(folders->begin(), folders->end(), CaseLess{});
  return true;
}

}  // namespace

// A lock file this process holds; releasing it deletes the file.
struct platform::HeldFolder {
  int fd = -1;         // the folder, opened once; -1: held absent
  std::string native;  // its native path as given, without a trailing '/'
};

namespace {

// A native path with one '/' between its parts and none at its end.
std::string Tidy(std::string native) {
  std::string tidy;
  for (const char c : native) {
    if (c == '/' && !tidy.empty() && tidy.back() == '/') continue;
    tidy.push_back(c);
  }
  while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
  return tidy;
}

// The held folder that holds the file at the native path directly, and the
// file's name in it; nullptr when none does.
const platform::HeldFolder* HolderOf(const std::string& native, std::string* name) {
  const std::string tidy = Tidy(native);
  const std::size_t slash = tidy.rfind('/');
  if (slash == std::string::npos) return nullptr;
  const std::string parent = Tidy(tidy.substr(0, slash));
  for (const platform::HeldFolder* held : S().heldFolders) {
    if (held->native == parent) {
      *name = tidy.substr(slash + 1);
      return held;
    }
  }
  return nullptr;
}

// Whether this run holds the file at the (Windows) path open without delete
// sharing: its own program file while held, a file it opened to read
// without sharing writes. Windows refuses to rename or delete such a file.
bool HeldByTheRun(const std::string& path) {
  const std::string native = Tidy(NativePath(path));
  if (S().ownFileHeld && native == Tidy(NativePath(S().programPath))) return true;
  return S().runHolds.count(native) > 0;
}

// The link refusal of the wide calls: a link at the name is never followed.
constexpr platform::FileStatus kLinkStatus{platform::FileCause::kLink, 1920};  // ERROR_CANT_ACCESS_FILE

// open(2) of a file: relative to its held folder, never following a link
// there; by its path otherwise.
int OpenNative(const std::string& native, int flags, mode_t mode = 0) {
  std::string name;
  if (const platform::HeldFolder* held = HolderOf(native, &name)) {
    if (held->fd < 0) {
      errno = ENOENT;
      return -1;
    }
    return ::openat(held->fd, name.c_str(), flags | O_NOFOLLOW, mode);
  }
  return ::open(native.c_str(), flags, mode);
}

// A failed open that met a link at the name of a held folder's file.
bool MetALink(const std::string& native) {
  std::string name;
  const platform::HeldFolder* held = HolderOf(native, &name);
  struct stat info {};
  return held != nullptr && ::fstatat(held->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Deletes a file, never through a link: a link at its name is deleted
// itself. `staleLock`: only an empty file of one name, never a link.
platform::FileStatus RemoveNative(const std::string& native, bool staleLock) {
  std::string name;
  const platform::HeldFolder* held = HolderOf(native, &name);
  if (held != nullptr && held->fd < 0) {
    errno = ENOENT;
    return ErrnoStatus();
  }
  struct stat info {};
  const int found = held != nullptr ? ::fstatat(held->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW)
                                    : ::lstat(native.c_str(), &info);
  if (found != 0) return ErrnoStatus();
  if (staleLock && S_ISLNK(info.st_mode)) return kLinkStatus;
  if (staleLock && (!S_ISREG(info.st_mode) || info.st_size != 0 || info.st_nlink != 1)) {
    return {platform::FileCause::kOther, 13};  // ERROR_INVALID_DATA
  }
  const int removed = held != nullptr ? ::unlinkat(held->fd, name.c_str(), 0) : ::unlink(native.c_str());
  return removed == 0 ? platform::FileStatus{} : ErrnoStatus();
}

}  // namespace

// A lock file this process holds; releasing it deletes the file.
struct platform::LockFile {
  std::string nativePath;
};

// ---- The seam ---------------------------------------------------------------

namespace platform {

// 0 is also what Windows returns when the code page cannot be read.
unsigned GetOutputCodePage() { return Enter(fake::Op::kGetOutputCodePage) ? 0 : S().codePage; }

bool SetOutputCodePage(unsigned codePage) {
  // A refused switch leaves the code page as it was and puts no event in the transcripts.
  if (Enter(fake::Op::kSetOutputCodePage)) return false;
  S().codePage = codePage;
  Record("{cp " + std::to_string(codePage) + "}");
  return true;
}

namespace {

void Written(std::string_view bytes, unsigned codePage) {
  State& s = S();
  s.transcript.append(bytes);
  if (codePage != s.lastTextCodePage) s.taggedTranscript += "<" + std::to_string(codePage) + ">";
  s.lastTextCodePage = codePage;
  s.taggedTranscript.append(bytes);
  if (s.echo) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

void WriteText(std::string_view bytes, unsigned codePage) {
  if (Enter(fake::Op::kWriteText)) return;
  if (S().observer != nullptr) S().observer->Text(bytes, codePage);
  Written(bytes, codePage);
}

void WriteProgress(std::string_view bytes, unsigned codePage) {
  if (Enter(fake::Op::kWriteText)) return;
  Written(bytes, codePage);
}

int RunCommand(const std::string& interpreter, const std::string& interpreterLine, const std::string& commandLine,
               const std::string& /*folder*/) {
  if (Enter(fake::Op::kRunCommand)) return -1;
  if (Refused(fake::Op::kRunCommand, commandLine)) return -1;
  Record("{run " + commandLine + "}");
  S().commands.push_back(commandLine);
  S().interpreters.push_back(interpreter);
  S().interpreterLines.push_back(interpreterLine);
  int result = 0;
  for (const auto& [prefix, exitCode] : S().commandResults) {
    if (commandLine.compare(0, prefix.size(), prefix) == 0) {
      result = exitCode;
      break;
    }
  }
  if (S().observer != nullptr) S().observer->CommandEnded(commandLine, result);
  return result;
}

void SetOutputObserver(OutputObserver* observer) { S().observer = observer; }

namespace {

// Text of one character set in another; a byte that does not convert
// becomes `replacement`.
std::string Recode(std::string_view text, const char* from, const char* to, std::string_view replacement) {
  iconv_t convert = iconv_open(to, from);
  // When iconv does not know the pair of character sets, the text comes back unconverted.
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string in(text);
  // Three bytes for each input byte is enough for the worst case, a byte replaced by the
  // three-byte U+FFFD; two GBK bytes also need no more than three in UTF-8. Four input bytes get
  // 28.
  std::string out(text.size() * 3 + 16, '\0');
  char* inAt = in.data();
  char* outAt = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  // iconv stops at the first byte it cannot take and leaves the pointers there, with the text
  // before it already written. The loop puts in the replacement, steps over that one byte and goes
  // on from the next.
  while (inLeft > 0 && iconv(convert, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) {
    // EILSEQ is an invalid sequence and EINVAL one cut off at the end of the input. Another error,
    // such as a full output buffer, would not be cured by skipping a byte.
    if (errno != EILSEQ && errno != EINVAL) break;
    ++inAt;  // a byte that does not convert
    --inLeft;
    std::memcpy(outAt, replacement.data(), replacement.size());
    outAt += replacement.size();
    // outAt and outLeft must move together, since the length of the result is worked out from
    // outLeft.
    outLeft -= replacement.size();
  }
  iconv_close(convert);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

// The fake machine is a Chinese Windows: its ANSI code page is 936.
std::string ToUtf8(std::string_view bytes, unsigned codePage) {
  // Text already in UTF-8 passes through unchecked; other code page numbers are all read as GBK.
  if (codePage == kCodePageUtf8 || codePage == kCodePageOwnText || bytes.empty()) return std::string(bytes);
  return Recode(bytes, "GBK", "UTF-8", "\xef\xbf\xbd");
}

// Leaves out the program's name, argv[0], and so needs argc to be at least 1.
std::vector<std::string> Arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

int RunProgram(const std::string& path, const std::string& arguments) {
  if (Enter(fake::Op::kRunCommand)) return -1;
  if (Refused(fake::Op::kRunCommand, path)) return -1;
  Record("{start \"" + path + "\" " + arguments + "}");
  return S().programRunner ? S().programRunner(path, arguments) : -1;
}

FileStatus OpenLog(const std::string& path) {
  CloseLog();
  if (Enter(fake::Op::kOpenLog)) return S().injectedFailure;
  // Never through a link: at its name, or on its way unless an
  // administrator's (fake::SetLinksOwnedByAdministrators).
  const std::string native = Tidy(NativePath(path));
  for (std::size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
    struct stat info {};
    if (::lstat(native.substr(0, slash).c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
        !S().linksOwnedByAdministrators) {
      return kLinkStatus;
    }
  }
  S().logFd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0644);
  if (S().logFd < 0 && errno == ELOOP) return kLinkStatus;
  return Status(S().logFd >= 0);
}

bool AppendLog(std::string_view bytes) {
  if (Enter(fake::Op::kAppendLog) || S().logFd < 0) return false;
  // Noted before the write, so the list shows each attempt on an open log, even one the file
  // system then refuses.
  S().logAppends.emplace_back(bytes);
  return ::write(S().logFd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void CloseLog() {
  if (S().logFd >= 0) ::close(S().logFd);
  // -1 marks the log as closed, which makes a second call harmless and lets AppendLog refuse.
  S().logFd = -1;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  if (Enter(fake::Op::kSetEnvironmentValue)) return false;
  Record("{env " + name + "=" + value + "}");
  // Kept in the fake machine; the environment of the test process itself is not touched.
  S().environment[name] = value;
  return true;
}

std::optional<std::string> GetEnvironmentValue(const std::string& name) {
  // An injected failure looks to the caller just like a variable that is not set.
  if (Enter(fake::Op::kGetEnvironmentValue)) return std::nullopt;
  const auto it = S().environment.find(name);
  if (it == S().environment.end()) return std::nullopt;
  return it->second;
}

std::string SystemFolder() { return "C:\\windows\\system32"; }

void HardenProcess() {}

std::vector<std::string> ListProcessNames() {
  if (Enter(fake::Op::kListProcessNames)) return {};
  return S().processes;
}

unsigned long CurrentProcessId() { return 4242; }

// A fixed time, so that output containing it is the same in each run.
std::string LocalTimeText() { return "2026-12-14 18:03:59"; }

std::uint64_t MonotonicMilliseconds() { return S().now; }

// Returns at once and moves the clock instead. With a lock held until 500, three sleeps of 200
// take the clock to 600 and past the hold, without real waiting.
void SleepMilliseconds(unsigned milliseconds) { S().now += milliseconds; }

unsigned UserInterfaceLanguage() { return S().uiLanguage; }

bool IsInteractive() { return S().interactive; }

// Hands out the prepared lines in order and then nullopt, as at the end of input. Whether the
// machine counts as interactive is not looked at here.
std::optional<std::string> ReadInputLine() {
  State& s = S();
  if (s.inputRead >= s.inputLines.size()) return std::nullopt;
  Record("{typed " + s.inputLines[s.inputRead] + "}");
  return s.inputLines[s.inputRead++];
}

// An injected failure reads as a 32-bit Windows.
bool IsWindows64() { return !Enter(fake::Op::kIsWindows64) && S().windows64; }

long OpenKey(RegistryTree tree, const std::string& path, RegKey* key) {
  *key = nullptr;
  if (Enter(fake::Op::kOpenKey)) return kErrorInjected;
  const auto [root, within] = Locate(tree, path);
  return OpenAt(root, within, key);
}

// The registry holds wide text: the fake keeps it as UTF-8 and hands it out
// in the ANSI code page (936) when asked for that.
std::optional<std::string> ReadStringValue(RegKey key, const char* valueName, unsigned codePage) {
  if (Enter(fake::Op::kReadStringValue)) return std::nullopt;
  const auto& values = AsNode(key)->values;
  const auto it = values.find(valueName);
  if (it == values.end()) return std::nullopt;
  std::string text = it->second;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  if (codePage == kCodePageAnsi) return Recode(text, "UTF-8", "GBK", "?");
  return text;
}

long CreateKey(RegistryTree tree, const std::string& path, RegKey* key, bool* created) {
  *key = nullptr;
  *created = false;
  if (Enter(fake::Op::kCreateKey)) return kErrorInjected;
  if (Refused(fake::Op::kCreateKey, path)) return kErrorAccessDenied;
  auto [node, within] = Locate(tree, path);
  for (const std::string& part : SplitPath(within)) {
    if (part.empty()) return kErrorFileNotFound;
    auto& child = node->children[part];
    if (!child) {
      child = std::make_unique<Node>();
      child->name = part;
      *created = true;
    }
    node = child.get();
  }
  if (node->denyOpen) return kErrorAccessDenied;
  *key = new platform::RegistryKey{node, 0, node->children.begin()};
  S().openKeys.insert(*key);
  return 0;
}

long SetStringValue(RegKey key, const char* valueName, std::string_view text, unsigned) {
  if (Enter(fake::Op::kSetValue)) return kErrorInjected;
  if (Refused(fake::Op::kSetValue, valueName)) return kErrorAccessDenied;
  AsNode(key)->values[valueName] = std::string(text) + '\0';
  return 0;
}

// Stored as the bytes of its texts, each with its NUL, and one NUL more.
long SetMultiStringValue(RegKey key, const char* valueName, const std::vector<std::string>& texts) {
  if (Enter(fake::Op::kSetValue)) return kErrorInjected;
  if (Refused(fake::Op::kSetValue, valueName)) return kErrorAccessDenied;
  std::string bytes;
  for (const std::string& text : texts) bytes += text + '\0';
  AsNode(key)->values[valueName] = bytes + '\0';
  AsNode(key)->multi.insert(valueName);
  return 0;
}

std::optional<std::vector<std::string>> ReadMultiStringValue(RegKey key, const char* valueName) {
  if (Enter(fake::Op::kReadStringValue)) return std::nullopt;
  const Node* node = AsNode(key);
  const auto it = node->values.find(valueName);
  if (it == node->values.end() || node->multi.count(valueName) == 0) return std::nullopt;
  std::vector<std::string> texts;
  const std::string& bytes = it->second;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
    // The closing NUL leaves an empty piece, which is dropped here, so an empty list reads back as
    // an empty list. An empty text inside a list is dropped the same way.
    if (end > at) texts.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return texts;
}

long SetDwordValue(RegKey key, const char* valueName, std::uint32_t value) {
  if (Enter(fake::Op::kSetValue)) return kErrorInjected;
  if (Refused(fake::Op::kSetValue, valueName)) return kErrorAccessDenied;
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  AsNode(key)->values[valueName] = bytes;
  return 0;
}

long DeleteKey(RegistryTree tree, const std::string& path) {
  if (Enter(fake::Op::kDeleteKey)) return kErrorInjected;
  if (Refused(fake::Op::kDeleteKey, path)) return kErrorAccessDenied;
  const auto [root, within] = Locate(tree, path);
  const std::size_t last = within.rfind('\\');
  Node* parent = last == std::string::npos ? root : Find(root, within.substr(0, last));
  if (parent == nullptr) return kErrorFileNotFound;
  const auto it = parent->children.find(within.substr(last == std::string::npos ? 0 : last + 1));
  if (it == parent->children.end()) return kErrorFileNotFound;
  if (!it->second->children.empty()) return kErrorAccessDenied;
  parent->children.erase(it);
  return 0;
}

std::string FixedDriveLetters() {
  return Enter(fake::Op::kFixedDriveLetters) ? std::string() : S().fixedDrives;
}

long OpenSubKey(RegKey parent, const char* name, RegKey* key) {
  *key = nullptr;
  if (Enter(fake::Op::kOpenSubKey)) return kErrorInjected;
  // A null or empty name opens a second handle on the parent key itself, which has to be closed
  // separately.
  return OpenAt(AsNode(parent), name == nullptr ? "" : name, key);
}

long EnumSubKey(RegKey key, unsigned long index, char* name, unsigned long size) {
  if (Enter(fake::Op::kEnumSubKey)) return kErrorInjected;
  const auto& children = AsNode(key)->children;
  // Must come before the iterator moves: std::next past the end of the map would be undefined.
  if (index >= children.size()) return kErrorNoMoreItems;
  // The iterator is moved forward only, so a smaller index starts again from the first subkey.
  // Going from index 3 to 4 is one step; going from 4 to 0 rewinds.
  if (index < key->enumIndex) {
    key->enumIndex = 0;
    key->enumAt = children.begin();
  }
  key->enumAt = std::next(key->enumAt, static_cast<long>(index - key->enumIndex));
  key->enumIndex = index;
  const std::string& found = key->enumAt->first;
  // The buffer must hold the name and its NUL: "Kit" needs a size of 4. With less, nothing is
  // copied.
  if (found.size() + 1 > size) return kErrorMoreData;
  std::memcpy(name, found.c_str(), found.size() + 1);
  return 0;
}

// On entry size is the room in data, on return the length of the value, with its NUL if it has
// one. A null name means the default value.
long QueryValue(RegKey key, const char* valueName, unsigned char* data, unsigned long* size) {
  if (Enter(fake::Op::kQueryValue)) return kErrorInjected;
  const auto& values = AsNode(key)->values;
  const auto it = values.find(valueName == nullptr ? "" : valueName);
  if (it == values.end()) return kErrorFileNotFound;
  const std::string& bytes = it->second;
  // The wide call reads kRegTextSize UTF-16 units at most: a byte that
  // starts a character is one unit, one of four bytes (outside the Basic
  // Multilingual Plane) two.
  std::size_t units = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of the form 10xxxxxx continue a character and add no unit.
    if ((byte & 0xc0) != 0x80) units += byte >= 0xf0 ? 2 : 1;
  }
  // Either limit refuses the value: the units for the wide call, the bytes for the caller's own
  // buffer. With room for 4 bytes, "Kit2" and its NUL give kErrorMoreData, size becomes 5 and data
  // stays untouched. An exact fit is read.
  if (units > platform::kRegTextSize || bytes.size() > *size) {
    *size = static_cast<unsigned long>(bytes.size());
    return kErrorMoreData;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  *size = static_cast<unsigned long>(bytes.size());
  return 0;
}

void CloseKey(RegKey key) {
  // Enter stands first so that closing a null key is counted too. After an injected failure the
  // handle remains allocated and listed, and Reset frees it.
  if (Enter(fake::Op::kCloseKey) || key == nullptr) return;
  S().openKeys.erase(key);
  delete key;
}

namespace {

// Opens a regular file to read, as the wide calls would: a file another
// program holds without sharing, a link at a held folder's name, a folder
// in its place all fail it, as Windows says them.
ReadResult OpenRegularFile(const std::string& path, int* fd, std::uint64_t* size, FileStatus* failure) {
  if (FileHeldWithoutSharing(NativePath(path))) {
    *failure = kHeldStatus;
    return ReadResult::kFailed;
  }
  *fd = OpenNative(NativePath(path), O_RDONLY);
  if (*fd < 0) {
    const int error = errno;
    const bool link = MetALink(NativePath(path));
    errno = error;
    if (!link && (error == ENOENT || error == ENOTDIR)) return ReadResult::kMissing;
    *failure = link ? kLinkStatus : ErrnoStatus();
    return ReadResult::kFailed;
  }
  struct stat info {};
  if (::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(*fd);
    *fd = -1;
    *failure = {FileCause::kAccessDenied, 5};  // what Windows says of a folder
    return ReadResult::kFailed;
  }
  *size = static_cast<std::uint64_t>(info.st_size);
  return ReadResult::kRead;
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, std::string* bytes, FileStatus* failure) {
  bytes->clear();
  FileStatus unused;
  if (failure == nullptr) failure = &unused;
  const auto failed = [&](FileStatus status) {
    *failure = status;
    return ReadResult::kFailed;
  };
  if (Enter(fake::Op::kReadWholeFile)) return failed(S().injectedFailure);
  int fd = -1;
  std::uint64_t size = 0;
  if (const ReadResult opened = OpenRegularFile(path, &fd, &size, failure); opened != ReadResult::kRead) return opened;
  bytes->resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  ssize_t got = 1;
  while (done < bytes->size() && (got = ::read(fd, bytes->data() + done, bytes->size() - done)) > 0) {
    done += static_cast<std::size_t>(got);
  }
  // A file that grew or shrank under us was not read whole.
  char probe = 0;
  const bool whole = done == bytes->size() && got > 0 && ::read(fd, &probe, 1) == 0;
  ::close(fd);
  return whole ? ReadResult::kRead : failed({FileCause::kHeld, 33});  // ERROR_LOCK_VIOLATION
}

FileStatus WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (Enter(fake::Op::kWriteWholeFile)) return S().injectedFailure;
  if (Refused(fake::Op::kWriteWholeFile, path)) return kRefusedStatus;
  if (FileHeld(NativePath(path))) return kHeldStatus;
  // Not synced: the native build only runs tests.
  // O_EXCL: whatever stands at the name, a dangling link included, fails it.
  const int fd = OpenNative(NativePath(path), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return ErrnoStatus();
  std::size_t done = 0;
  FileStatus status;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) {
      status = wrote < 0 ? ErrnoStatus() : FileStatus{FileCause::kDiskFull, 112};
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::close(fd) != 0 && status.ok()) status = ErrnoStatus();
  return status;
}

ReadResult OpenToRead(const std::string& path, bool othersMayWrite, FileHandle* file, std::uint64_t* size,
                      FileStatus* failure) {
  *file = nullptr;
  *size = 0;
  FileStatus unused;
  if (failure == nullptr) failure = &unused;
  const auto failed = [&](FileStatus status) {
    *failure = status;
    return ReadResult::kFailed;
  };
  if (Enter(fake::Op::kOpenToRead)) return failed(S().injectedFailure);
  int fd = -1;
  if (const ReadResult opened = OpenRegularFile(path, &fd, size, failure); opened != ReadResult::kRead) return opened;
  *file = new OpenFile{fd, false, 0, false, {}, {}};
  // Shared for reading only: as Windows, nobody may rename or delete it now.
  if (!othersMayWrite) {
    (*file)->heldAs = Tidy(NativePath(path));
    ++S().runHolds[(*file)->heldAs];
  }
  return ReadResult::kRead;
}

FileStatus CreateToWrite(const std::string& path, FileHandle* file) {
  *file = nullptr;
  if (Enter(fake::Op::kCreateToWrite)) return S().injectedFailure;
  if (Refused(fake::Op::kCreateToWrite, path)) return kRefusedStatus;
  if (FileHeld(NativePath(path))) return kHeldStatus;
  // O_EXCL: whatever stands at the name, a dangling link included, fails it.
  const int fd = OpenNative(NativePath(path), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return ErrnoStatus();
  *file = new OpenFile{fd, false, 0, true, {}, {}};
  return {};
}

std::uint64_t FileSize(FileHandle file) {
  if (file == nullptr) return 0;
  if (file->own) return S().ownFileHeld && S().ownFile ? S().ownFile->size() : 0;
  struct stat info {};
  return ::fstat(file->fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

FileStatus ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  if (Enter(fake::Op::kReadAt)) return S().injectedFailure;
  if (file == nullptr) return {FileCause::kOther, 6};  // ERROR_INVALID_HANDLE
  if (file->own) {
    if (!S().ownFileHeld || !S().ownFile) return {FileCause::kOther, 6};
    const std::string& bytes = *S().ownFile;
    if (offset < bytes.size()) {
      *got = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
      std::memcpy(buffer, bytes.data() + offset, *got);
    }
    return {};
  }
  while (*got < size) {
    const ssize_t read = ::pread(file->fd, buffer + *got, size - *got, static_cast<off_t>(offset + *got));
    if (read < 0) return ErrnoStatus();
    if (read == 0) break;
    *got += static_cast<std::size_t>(read);
  }
  return {};
}

namespace {

FileStatus WriteAllAt(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote <= 0) return wrote < 0 ? ErrnoStatus() : FileStatus{FileCause::kDiskFull, 112};
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
  return {};
}

}  // namespace

FileStatus Append(FileHandle file, std::string_view bytes) {
  if (Enter(fake::Op::kAppend)) return S().injectedFailure;
  if (file == nullptr || file->own) return {FileCause::kOther, 6};
  if (!file->writable) return {FileCause::kAccessDenied, 5};
  const FileStatus status = WriteAllAt(file->fd, file->appended, bytes);
  if (status) file->appended += bytes.size();
  return status;
}

FileStatus WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes) {
  if (Enter(fake::Op::kWriteAt)) return S().injectedFailure;
  if (file == nullptr || file->own) return {FileCause::kOther, 6};
  if (!file->writable) return {FileCause::kAccessDenied, 5};
  if (offset + bytes.size() > file->appended) return {FileCause::kOther, 87};  // ERROR_INVALID_PARAMETER
  return WriteAllAt(file->fd, offset, bytes);
}

// Not synced: the native build only runs tests.
FileStatus Flush(FileHandle file) {
  if (Enter(fake::Op::kFlush)) return S().injectedFailure;
  if (file == nullptr || file->own) return {FileCause::kOther, 6};
  if (!file->writable) return {FileCause::kAccessDenied, 5};
  return {};
}

// At once: the substitute platform keeps one order of calls.
void FlushBeside(FileHandle file) {
  if (file == nullptr) return;
  const FileStatus flushed = Flush(file);
  if (file != nullptr && file->flushed) file->flushed = flushed;  // the first failure stays
}

FileStatus Flushed(FileHandle file) {
  if (file == nullptr) return {FileCause::kOther, 6};
  return std::exchange(file->flushed, FileStatus{});
}

void CloseFile(FileHandle file) {
  if (file == nullptr || file->own) return;
  if (!file->heldAs.empty() && --S().runHolds[file->heldAs] == 0) S().runHolds.erase(file->heldAs);
  ::close(file->fd);
  delete file;
}

std::string RandomName() {
  char name[17];
  // Sixteen hex digits and the NUL fill the 17 characters. The names come from a counter, so a
  // test knows them beforehand: after Reset the first is 0000000000000001.
  std::snprintf(name, sizeof(name), "%016llx", ++S().randomNames);
  return name;
}

FileStatus ReplaceFileWith(const std::string& from, const std::string& to) {
  if (Enter(fake::Op::kReplaceFileWith)) return S().injectedFailure;
  if (Refused(fake::Op::kReplaceFileWith, to)) return kRefusedStatus;
  if (FileHeld(NativePath(to)) || HeldByTheRun(from) || HeldByTheRun(to)) return kHeldStatus;
  std::string fromName;
  std::string toName;
  const HeldFolder* held = HolderOf(NativePath(from), &fromName);
  if (held != nullptr && HolderOf(NativePath(to), &toName) == held) {
    if (held->fd < 0) return {FileCause::kFolderMissing, 3};  // ERROR_PATH_NOT_FOUND
    if (MetALink(NativePath(from))) return kLinkStatus;
    return Status(::renameat(held->fd, fromName.c_str(), held->fd, toName.c_str()) == 0);
  }
  return Status(std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0);
}

FileStatus RemoveFile(const std::string& path) {
  if (Enter(fake::Op::kRemoveFile)) return S().injectedFailure;
  if (Refused(fake::Op::kRemoveFile, path)) return kRefusedStatus;
  if (HeldByOther(NativePath(path)) || FileHeld(NativePath(path)) || HeldByTheRun(path)) return kHeldStatus;
  return RemoveNative(NativePath(path), false);
}

FileStatus RemoveStaleLock(const std::string& path) {
  if (Enter(fake::Op::kRemoveStaleLock)) return S().injectedFailure;
  if (Refused(fake::Op::kRemoveStaleLock, path)) return kRefusedStatus;
  if (HeldByOther(NativePath(path)) || FileHeld(NativePath(path))) return kHeldStatus;
  return RemoveNative(NativePath(path), true);
}

HoldResult HoldFolder(const std::string& path, bool ownedLinkTaken, FolderHold* hold, FileStatus* failure) {
  *hold = nullptr;
  FileStatus unused;
  if (failure == nullptr) failure = &unused;
  if (Enter(fake::Op::kHoldFolder)) {
    *failure = S().injectedFailure;
    return HoldResult::kFailed;
  }
  const std::string native = Tidy(NativePath(path));
  const auto keep = [&](int fd, HoldResult result) {
    *hold = new HeldFolder{fd, native};
    S().heldFolders.push_back(*hold);
    return result;
  };
  // In a held folder: looked at and opened relative to it.
  std::string name;
  const HeldFolder* parent = HolderOf(native, &name);
  if (parent != nullptr && parent->fd < 0) return keep(-1, HoldResult::kMissing);
  const int at = parent != nullptr ? parent->fd : AT_FDCWD;
  const std::string relative = parent != nullptr ? name : native;
  struct stat info {};
  if (::fstatat(at, relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return keep(-1, HoldResult::kMissing);
  const bool isLink = S_ISLNK(info.st_mode) || S().otherReparse.count(native) > 0;
  const bool taken = isLink && parent == nullptr && ownedLinkTaken && S_ISLNK(info.st_mode) &&
                     S().linksOwnedByAdministrators;
  if (isLink && !taken) return HoldResult::kLink;
  const int fd = ::openat(at, relative.c_str(), O_RDONLY | O_DIRECTORY | (taken ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return keep(-1, HoldResult::kMissing);
    *failure = ErrnoStatus();
    return HoldResult::kFailed;
  }
  return keep(fd, HoldResult::kHeld);
}

void ReleaseFolder(FolderHold hold) {
  if (hold == nullptr) return;
  std::erase(S().heldFolders, hold);
  if (hold->fd >= 0) ::close(hold->fd);
  delete hold;
}

bool ListFiles(const std::string& folder, std::vector<std::string>* names, std::vector<std::string>* folders) {
  names->clear();
  if (folders != nullptr) folders->clear();
  if (Enter(fake::Op::kListFiles)) return false;
  // A folder held absent is not there, whatever stands at its name now.
  const std::string native = Tidy(NativePath(folder));
  for (const HeldFolder* held : S().heldFolders) {
    if (held->fd < 0 && held->native == native) return false;
  }
  return ListNativeFiles(NativePath(folder), names, folders);
}

bool RemoveFolder(const std::string& path) {
  if (Enter(fake::Op::kRemoveFolder)) return false;
  if (Refused(fake::Op::kRemoveFolder, path)) return false;
  return ::rmdir(NativePath(path).c_str()) == 0;
}

bool DeleteAtRestart(const std::string& path) {
  if (Enter(fake::Op::kDeleteAtRestart)) return false;
  if (Refused(fake::Op::kDeleteAtRestart, path)) return false;
  S().pendingDeletes.push_back(path);
  return true;
}

void RefuseChanges(bool on) { S().changesRefused = on; }

bool ChangesRefused() { return S().changesRefused; }

bool HoldOwnFile() {
  if (S().ownFileHeld) return true;
  S().ownFileHeld = S().ownFile.has_value() && !Enter(fake::Op::kHoldOwnFile);
  return S().ownFileHeld;
}

FileHandle OwnFile() { return S().ownFileHeld ? &S().ownOpen : nullptr; }

void ReleaseOwnFile() { S().ownFileHeld = false; }

// A view into the State, good until SetOwnImage or Reset replaces the image.
std::string_view OwnImage() { return S().ownImage; }

std::uint64_t OwnImageBase() { return S().ownImageBase; }

FileStatus CreateFolder(const std::string& path) {
  if (Enter(fake::Op::kCreateFolder)) return S().injectedFailure;
  if (Refused(fake::Op::kCreateFolder, path)) return kRefusedStatus;
  return Status(::mkdir(NativePath(path).c_str(), 0755) == 0);
}

// Makes a relative path absolute by joining it to the current folder with a backslash. In /tmp,
// ".\DLL\a.dll" becomes "/tmp\DLL\a.dll", which NativePath later turns into a native path. Parts
// such as ".." are kept.
std::string FullPath(const std::string& path) {
  // A native path, a rooted Windows path ("\\tmp\\x", the same native
  // file) and a UNC path stand as they are.
  if (path.starts_with("/") || path.starts_with("\\") || (path.size() >= 2 && path[1] == ':')) return path;
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return path;
  std::string full = here;
  std::string_view rest = path;
  while (rest.starts_with(".\\") || rest.starts_with("./")) rest.remove_prefix(2);
  return full + "\\" + std::string(rest);
}

std::string ProgramPath() { return S().programPath; }


bool IsFolder(const std::string& path) {
  if (Enter(fake::Op::kIsFolder)) return false;
  struct stat info {};
  // stat follows links, so a link to a folder counts as a folder; LinkKindOf tells the two apart.
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  if (Enter(fake::Op::kIsFile)) return false;
  struct stat info {};
  return ::stat(NativePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

LinkKind LinkKindOf(const std::string& path) {
  // An injected failure and a name where nothing stands both read as no link.
  if (Enter(fake::Op::kLinkKindOf)) return LinkKind::kNone;
  const std::string native = NativePath(path);
  struct stat info {};
  // lstat looks at the link itself, so a link whose target is gone is still found.
  if (::lstat(native.c_str(), &info) != 0) return LinkKind::kNone;
  if (S_ISLNK(info.st_mode)) return LinkKind::kLink;
  // A native file system has no other reparse points, so a test marks a path as one. The mark has
  // effect only where something exists and is not a symbolic link.
  return S().otherReparse.count(native) ? LinkKind::kOtherReparse : LinkKind::kNone;
}

bool IsHeldOpen(const std::string& path, bool forWriting) {
  if (Enter(fake::Op::kIsHeldOpen)) return false;
  const std::string native = NativePath(path);
  // For writing, a hold of either kind is in the way; for reading, only one without sharing.
  return forWriting ? FileHeld(native) : FileHeldWithoutSharing(native);
}

// Read-only is the owner's write permission bit here.
bool ClearReadOnly(const std::string& path) {
  if (Enter(fake::Op::kClearReadOnly)) return false;
  if (Refused(fake::Op::kClearReadOnly, path)) return false;
  struct stat info {};
  const std::string native = NativePath(path);
  std::string name;
  if (const HeldFolder* held = HolderOf(native, &name)) {
    return held->fd >= 0 && ::fstatat(held->fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(info.st_mode) &&
           ::fchmodat(held->fd, name.c_str(), info.st_mode | S_IWUSR, 0) == 0;
  }
  return ::stat(native.c_str(), &info) == 0 && ::chmod(native.c_str(), info.st_mode | S_IWUSR) == 0;
}

LockResult TakeLock(const std::string& path, LockHandle* lock) {
  *lock = nullptr;
  if (Enter(fake::Op::kTakeLock)) return LockResult::kFailed;
  if (Refused(fake::Op::kTakeLock, path)) return LockResult::kFailed;
  const std::string native = NativePath(path);
  if (HeldByOther(native)) return LockResult::kHeld;
  const int fd = OpenNative(native, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return errno == EEXIST ? LockResult::kHeld : LockResult::kFailed;
  ::close(fd);
  *lock = new LockFile{native};
  ++S().locksHeld;
  return LockResult::kTaken;
}

// Not an operation that can be made to fail. The handle owns the path, so the file is removed
// before the handle is deleted.
void ReleaseLock(LockHandle lock) {
  if (lock == nullptr) return;
  ::unlink(lock->nativePath.c_str());
  --S().locksHeld;
  delete lock;
}

}  // namespace platform

// ---- The controls -------------------------------------------------------------

namespace fake {

const char* OpName(Op op) {
  switch (op) {
    case Op::kGetOutputCodePage: return "GetOutputCodePage";
    case Op::kSetOutputCodePage: return "SetOutputCodePage";
    case Op::kWriteText: return "WriteText";
    case Op::kRunCommand: return "RunCommand";
    case Op::kSetEnvironmentValue: return "SetEnvironmentValue";
    case Op::kGetEnvironmentValue: return "GetEnvironmentValue";
    case Op::kIsWindows64: return "IsWindows64";
    case Op::kListProcessNames: return "ListProcessNames";
    case Op::kOpenKey: return "OpenKey";
    case Op::kOpenSubKey: return "OpenSubKey";
    case Op::kEnumSubKey: return "EnumSubKey";
    case Op::kQueryValue: return "QueryValue";
    case Op::kCloseKey: return "CloseKey";
    case Op::kReadWholeFile: return "ReadWholeFile";
    case Op::kWriteWholeFile: return "WriteWholeFile";
    case Op::kReplaceFileWith: return "ReplaceFileWith";
    case Op::kRemoveFile: return "RemoveFile";
    case Op::kListFiles: return "ListFiles";
    case Op::kFixedDriveLetters: return "FixedDriveLetters";
    case Op::kCreateFolder: return "CreateFolder";
    case Op::kRemoveFolder: return "RemoveFolder";
    case Op::kDeleteAtRestart: return "DeleteAtRestart";
    case Op::kReadStringValue: return "ReadStringValue";
    case Op::kCreateKey: return "CreateKey";
    case Op::kSetValue: return "SetValue";
    case Op::kDeleteKey: return "DeleteKey";
    case Op::kHoldOwnFile: return "HoldOwnFile";
    case Op::kIsFolder: return "IsFolder";
    case Op::kIsFile: return "IsFile";
    case Op::kLinkKindOf: return "LinkKindOf";
    case Op::kClearReadOnly: return "ClearReadOnly";
    case Op::kIsHeldOpen: return "IsHeldOpen";
    case Op::kTakeLock: return "TakeLock";
    case Op::kRemoveStaleLock: return "RemoveStaleLock";
    case Op::kHoldFolder: return "HoldFolder";
    case Op::kOpenLog: return "OpenLog";
    case Op::kAppendLog: return "AppendLog";
    case Op::kOpenToRead: return "OpenToRead";
    case Op::kCreateToWrite: return "CreateToWrite";
    case Op::kReadAt: return "ReadAt";
    case Op::kAppend: return "Append";
    case Op::kWriteAt: return "WriteAt";
    case Op::kFlush: return "Flush";
  }
  return "?";
}

namespace {

void Dump(const Node& node, const std::string& path, std::string* out) {
  *out += path + "\n";
  for (const auto& [name, bytes] : node.values) {
    *out += path + " [" + name + "]" + (node.multi.count(name) ? " multi" : "") + " = ";
    for (const char c : bytes) {
      if (c >= 0x20 && c < 0x7f) {
        out->push_back(c);
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        *out += hex;
      }
    }
    *out += "\n";
  }
  for (const auto& [name, child] : node.children) Dump(*child, path + "\\" + name, out);
}

}  // namespace

std::string RegistryDump() {
  std::string out;
  Dump(S().hklm, "HKLM", &out);
  Dump(S().hkcu, "HKCU", &out);
  return out;
}

void Reset() {
  for (platform::RegistryKey* key : S().openKeys) delete key;
  platform::CloseLog();
  for (platform::HeldFolder* held : S().heldFolders) {
    if (held->fd >= 0) ::close(held->fd);
    delete held;
  }
  S() = State{};
}

void AddKey(std::string_view path) { Make(path); }

// Stores the bytes exactly as given, with no NUL added, so a test can set up malformed values;
// SetString adds the NUL. The key is created when missing.
void SetValue(std::string_view path, std::string_view valueName, std::string_view bytes) {
  Make(path)->values[std::string(valueName)] = std::string(bytes);
}

void SetString(std::string_view path, std::string_view valueName, std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\0');
  SetValue(path, valueName, bytes);
}

void SetMultiString(std::string_view path, std::string_view valueName, const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += text + '\0';
  SetValue(path, valueName, bytes + '\0');
  // Marks the type, which SetValue does not record.
  Make(path)->multi.insert(std::string(valueName));
}

void DenyOpen(std::string_view path) { Make(path)->denyOpen = true; }

int OpenKeyCount() { return static_cast<int>(S().openKeys.size()); }

void SetFixedDrives(std::string letters) { S().fixedDrives = std::move(letters); }
void SetProgramPath(std::string path) { S().programPath = std::move(path); }
void SetOwnFile(std::optional<std::string> bytes) { S().ownFile = std::move(bytes); }
void SetOwnImage(std::string image, std::uint64_t base) {
  S().ownImage = std::move(image);
  S().ownImageBase = base;
}
std::vector<std::string> PendingDeletes() { return S().pendingDeletes; }
bool HasKey(std::string_view path) {
  Node* node = TreeOf(&path);
  return Find(node, path) != nullptr;
}
std::optional<std::string> ValueOf(std::string_view path, std::string_view valueName) {
  Node* node = TreeOf(&path);
  node = Find(node, path);
  if (node == nullptr) return std::nullopt;
  const auto it = node->values.find(std::string(valueName));
  if (it == node->values.end()) return std::nullopt;
  return it->second;
}

void SetUserInterfaceLanguage(unsigned langId) { S().uiLanguage = langId; }

void SetFailureCause(platform::FileStatus status) { S().injectedFailure = status; }

void SetWindows64(bool windows64) { S().windows64 = windows64; }
void SetInteractive(bool interactive, std::vector<std::string> lines) {
  S().interactive = interactive;
  S().inputLines = std::move(lines);
  // New lines are read from the first one, however many of the earlier ones were used.
  S().inputRead = 0;
}
void SetProcesses(std::vector<std::string> names) { S().processes = std::move(names); }

// Plans failures of one operation: from its nth call on, for the given number of times, or without
// end when times is negative. Calls are counted from the last Reset, not from here. A new plan for
// the same operation replaces the old one, and nth 0 removes it.
void FailOperation(Op op, long nth, long times) {
  if (nth == 0) {
    S().failFrom.erase(op);
  } else {
    S().failFrom[op] = {nth, times};
  }
}

// Fails the nth call counted over all operations, whichever that is, so a test can raise n step by
// step and strike each call of a run in turn.
void FailCall(long n) { S().failCall = n; }
void BeforeCall(Op op, long nth, std::function<void()> action) {
  S().beforeCalls.emplace_back(op, nth, std::move(action));
}

std::uint64_t Now() { return S().now; }
void HoldLock(std::string_view path, std::uint64_t untilMs) {
  const std::string native = NativePath(std::string(path));
  S().heldByOthers[native] = untilMs;
  // The holder created it.
  const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) ::close(fd);
}
int LocksHeld() { return S().locksHeld; }
void HoldFile(std::string_view path, bool readSharing) {
  S().filesHeld[NativePath(std::string(path))] = readSharing;
}
std::vector<std::string> LogAppends() { return S().logAppends; }
void OnRefusedChange(std::function<void(const std::string& what)> handler) {
  RefusedChangeHandler() = std::move(handler);
}

std::vector<std::string> RefusedChanges() { return S().refusedChanges; }

long CallCount() { return S().callCount; }
std::vector<Op> CallLog() { return S().callLog; }

std::string Transcript() { return S().transcript; }
std::string TaggedTranscript() { return S().taggedTranscript; }
void OnRunProgram(std::function<int(const std::string& path, const std::string& arguments)> run) {
  S().programRunner = std::move(run);
}
void SetCommandResult(std::string_view prefix, int exitCode) {
  S().commandResults.emplace_back(std::string(prefix), exitCode);
}
std::vector<std::string> Commands() { return S().commands; }
std::vector<std::string> Interpreters() { return S().interpreters; }
std::vector<std::string> InterpreterLines() { return S().interpreterLines; }
void SetEnvironment(std::string_view name, std::optional<std::string> value) {
  if (value) {
    S().environment[std::string(name)] = *value;
  } else {
    S().environment.erase(std::string(name));
  }
}
void MarkOtherReparse(std::string_view path) { S().otherReparse.insert(NativePath(std::string(path))); }

void SetLinksOwnedByAdministrators(bool owned) { S().linksOwnedByAdministrators = owned; }

bool IsHeldByTheRun(std::string_view path) {
  // The same folder, however its path is written (relative or not).
  struct stat there {};
  if (::lstat(Tidy(NativePath(std::string(path))).c_str(), &there) != 0) return false;
  return std::any_of(S().heldFolders.begin(), S().heldFolders.end(), [&](const platform::HeldFolder* held) {
    struct stat info {};
    return ::fstat(held->fd, &info) == 0 && info.st_dev == there.st_dev && info.st_ino == there.st_ino;
  });
}

bool ExchangeForLink(std::string_view path, std::string_view target) {
  const std::string native = Tidy(NativePath(std::string(path)));
  // Windows refuses to rename a folder that a run holds without delete
  // sharing.
  if (IsHeldByTheRun(path)) return false;
  const std::string aside = native + ".moved-away";
  return std::rename(native.c_str(), aside.c_str()) == 0 &&
         ::symlink(NativePath(std::string(target)).c_str(), native.c_str()) == 0;
}

unsigned CurrentCodePage() { return S().codePage; }
void EchoOutput(bool on) { S().echo = on; }

}  // namespace fake
