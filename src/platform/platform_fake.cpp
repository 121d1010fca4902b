// The substitute platform layer of the native build. Its registry follows
// the 8-bit API's rules: names compare without regard to case, subkeys
// enumerate sorted without regard to case (as Wine shows them), a value that
// does not fit the caller's buffer is not read, and a string's NUL counts.
#include "platform/platform_fake.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <memory>

#include "platform/platform.h"

namespace {

constexpr long kErrorFileNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorMoreData = 234;
constexpr long kErrorNoMoreItems = 259;
constexpr long kErrorInjected = 1117;  // ERROR_IO_DEVICE

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      const auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
      const auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
      return lx < ly;
    });
  }
};

struct Node {
  std::string name;
  std::map<std::string, std::unique_ptr<Node>, CaseLess> children;
  std::map<std::string, std::string, CaseLess> values;
  bool denyOpen = false;
};

struct State {
  Node hklm;
  std::set<platform::RegistryKey*> openKeys;  // a close that failed leaves its key here
  unsigned architecture = platform::kArchitectureX64;
  unsigned codePage = 936;
  std::string transcript;
  std::string taggedTranscript;
  unsigned lastTextCodePage = ~0u;
  std::vector<std::string> commands;
  std::vector<std::pair<std::string, int>> commandResults;
  std::vector<std::string> processes;
  bool echo = true;
  long callCount = 0;
  long failCall = 0;
  std::vector<fake::Op> callLog;
  std::map<fake::Op, long> failFrom;
  std::map<fake::Op, long> opCalls;
};

State& S() {
  static State state;
  return state;
}

// Counts the call and says whether the test wants it to fail.
bool Enter(fake::Op op) {
  State& s = S();
  ++s.callCount;
  s.callLog.push_back(op);
  const long nthOfOp = ++s.opCalls[op];
  if (s.failCall != 0 && s.callCount == s.failCall) return true;
  const auto it = s.failFrom.find(op);
  return it != s.failFrom.end() && nthOfOp >= it->second;
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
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
  for (const std::string& part : SplitPath(path)) {
    const auto it = from->children.find(part);
    if (part.empty() || it == from->children.end()) return nullptr;
    from = it->second.get();
  }
  return from;
}

Node* Make(std::string_view path) {
  Node* node = &S().hklm;
  for (const std::string& part : SplitPath(path)) {
    auto& child = node->children[part];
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

// Code-page switches, commands and environment changes, in both transcripts.
void Record(const std::string& event) {
  S().transcript += event;
  S().taggedTranscript += event;
}

// Windows paths reach the native file system with '/' between folders.
std::string NativePath(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace

// ---- The seam ---------------------------------------------------------------

namespace platform {

unsigned GetOutputCodePage() { return Enter(fake::Op::kGetOutputCodePage) ? 0 : S().codePage; }

bool SetOutputCodePage(unsigned codePage) {
  if (Enter(fake::Op::kSetOutputCodePage)) return false;
  S().codePage = codePage;
  Record("{cp " + std::to_string(codePage) + "}");
  return true;
}

void WriteText(std::string_view bytes, unsigned codePage) {
  if (Enter(fake::Op::kWriteText)) return;
  State& s = S();
  s.transcript.append(bytes);
  if (codePage != s.lastTextCodePage) s.taggedTranscript += "<" + std::to_string(codePage) + ">";
  s.lastTextCodePage = codePage;
  s.taggedTranscript.append(bytes);
  if (s.echo) std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int RunCommand(const std::string& commandLine) {
  if (Enter(fake::Op::kRunCommand)) return -1;
  Record("{run " + commandLine + "}");
  S().commands.push_back(commandLine);
  for (const auto& [prefix, exitCode] : S().commandResults) {
    if (commandLine.compare(0, prefix.size(), prefix) == 0) return exitCode;
  }
  return 0;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  if (Enter(fake::Op::kSetEnvironmentValue)) return false;
  Record("{env " + name + "=" + value + "}");
  return true;
}

std::vector<std::string> ListProcessNames() {
  if (Enter(fake::Op::kListProcessNames)) return {};
  return S().processes;
}

unsigned GetNativeArchitecture() {
  return Enter(fake::Op::kGetNativeArchitecture) ? 0 : S().architecture;
}

long OpenMachineKey(const std::string& path, RegKey* key) {
  *key = nullptr;
  if (Enter(fake::Op::kOpenMachineKey)) return kErrorInjected;
  return OpenAt(&S().hklm, path, key);
}

long OpenSubKey(RegKey parent, const char* name, RegKey* key) {
  *key = nullptr;
  if (Enter(fake::Op::kOpenSubKey)) return kErrorInjected;
  return OpenAt(AsNode(parent), name == nullptr ? "" : name, key);
}

long EnumSubKey(RegKey key, unsigned long index, char* name, unsigned long size) {
  if (Enter(fake::Op::kEnumSubKey)) return kErrorInjected;
  const auto& children = AsNode(key)->children;
  if (index >= children.size()) return kErrorNoMoreItems;
  if (index < key->enumIndex) {
    key->enumIndex = 0;
    key->enumAt = children.begin();
  }
  key->enumAt = std::next(key->enumAt, static_cast<long>(index - key->enumIndex));
  key->enumIndex = index;
  const std::string& found = key->enumAt->first;
  if (found.size() + 1 > size) return kErrorMoreData;
  std::memcpy(name, found.c_str(), found.size() + 1);
  return 0;
}

long QueryValue(RegKey key, const char* valueName, unsigned char* data, unsigned long* size) {
  if (Enter(fake::Op::kQueryValue)) return kErrorInjected;
  const auto& values = AsNode(key)->values;
  const auto it = values.find(valueName == nullptr ? "" : valueName);
  if (it == values.end()) return kErrorFileNotFound;
  const std::string& bytes = it->second;
  if (bytes.size() > *size) {
    *size = static_cast<unsigned long>(bytes.size());
    return kErrorMoreData;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  *size = static_cast<unsigned long>(bytes.size());
  return 0;
}

void CloseKey(RegKey key) {
  if (Enter(fake::Op::kCloseKey) || key == nullptr) return;
  S().openKeys.erase(key);
  delete key;
}

ReadResult ReadWholeFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  if (Enter(fake::Op::kReadWholeFile)) return ReadResult::kFailed;
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return ReadResult::kFailed;
  }
  bytes->resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  ssize_t got = 1;
  while (done < bytes->size() && (got = ::read(fd, bytes->data() + done, bytes->size() - done)) > 0) {
    done += static_cast<std::size_t>(got);
  }
  // A file that grew or shrank under us was not read whole.
  char probe = 0;
  const bool whole = done == bytes->size() && got > 0 && ::read(fd, &probe, 1) == 0;
  ::close(fd);
  return whole ? ReadResult::kRead : ReadResult::kFailed;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (Enter(fake::Op::kWriteWholeFile)) return false;
  // Not synced: the native build only runs tests.
  const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  if (Enter(fake::Op::kReplaceFileWith)) return false;
  return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  if (Enter(fake::Op::kRemoveFile)) return false;
  return ::unlink(NativePath(path).c_str()) == 0;
}

bool ListFiles(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  if (Enter(fake::Op::kListFiles)) return false;
  DIR* dir = ::opendir(NativePath(folder).c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    const std::string path = NativePath(folder) + "/" + entry->d_name;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names->emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // Windows lists an NTFS folder sorted by name.
  std::sort(names->begin(), names->end(), CaseLess{});
  return true;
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
    case Op::kGetNativeArchitecture: return "GetNativeArchitecture";
    case Op::kListProcessNames: return "ListProcessNames";
    case Op::kOpenMachineKey: return "OpenMachineKey";
    case Op::kOpenSubKey: return "OpenSubKey";
    case Op::kEnumSubKey: return "EnumSubKey";
    case Op::kQueryValue: return "QueryValue";
    case Op::kCloseKey: return "CloseKey";
    case Op::kReadWholeFile: return "ReadWholeFile";
    case Op::kWriteWholeFile: return "WriteWholeFile";
    case Op::kReplaceFileWith: return "ReplaceFileWith";
    case Op::kRemoveFile: return "RemoveFile";
    case Op::kListFiles: return "ListFiles";
  }
  return "?";
}

void Reset() {
  for (platform::RegistryKey* key : S().openKeys) delete key;
  S() = State{};
}

void AddKey(std::string_view path) { Make(path); }

void SetValue(std::string_view path, std::string_view valueName, std::string_view bytes) {
  Make(path)->values[std::string(valueName)] = std::string(bytes);
}

void SetString(std::string_view path, std::string_view valueName, std::string_view text) {
  std::string bytes(text);
  bytes.push_back('\0');
  SetValue(path, valueName, bytes);
}

void DenyOpen(std::string_view path) { Make(path)->denyOpen = true; }

int OpenKeyCount() { return static_cast<int>(S().openKeys.size()); }

void SetNativeArchitecture(unsigned architecture) { S().architecture = architecture; }
void SetProcesses(std::vector<std::string> names) { S().processes = std::move(names); }

void FailOperation(Op op, long nth) {
  if (nth == 0) {
    S().failFrom.erase(op);
  } else {
    S().failFrom[op] = nth;
  }
}

void FailCall(long n) { S().failCall = n; }
long CallCount() { return S().callCount; }
std::vector<Op> CallLog() { return S().callLog; }

std::string Transcript() { return S().transcript; }
std::string TaggedTranscript() { return S().taggedTranscript; }
void SetCommandResult(std::string_view prefix, int exitCode) {
  S().commandResults.emplace_back(std::string(prefix), exitCode);
}
std::vector<std::string> Commands() { return S().commands; }
unsigned CurrentCodePage() { return S().codePage; }
void EchoOutput(bool on) { S().echo = on; }

}  // namespace fake
