// The platform seam on Windows: one Win32 or C runtime call per operation,
// no decisions. Proven only by the end-to-end tests under Wine.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "platform/platform.h"

namespace platform {
namespace {

HKEY ToHkey(RegKey key) { return reinterpret_cast<HKEY>(key); }

// The Windows code page of a text of ours: the program's own text is UTF-8.
unsigned CodePageOf(unsigned codePage) { return codePage == kCodePageOwnText ? CP_UTF8 : codePage; }

// Text of a code page as UTF-16; empty when it does not convert.
std::wstring Widen(std::string_view text, unsigned codePage) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wideSize = MultiByteToWideChar(CodePageOf(codePage), 0, text.data(), size, nullptr, 0);
  if (wideSize <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CodePageOf(codePage), 0, text.data(), size, wide.data(), wideSize);
  return wide;
}

// UTF-16 in a code page: "?" for what it cannot spell; an unpaired
// surrogate becomes U+FFFD in UTF-8: said, never a crash.
std::string Narrow(std::wstring_view wide, unsigned codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int narrowSize = WideCharToMultiByte(CodePageOf(codePage), 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (narrowSize <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrowSize), '\0');
  WideCharToMultiByte(CodePageOf(codePage), 0, wide.data(), size, narrow.data(), narrowSize, nullptr, nullptr);
  return narrow;
}

// UTF-8 inside, UTF-16 at the system's calls.
std::wstring Utf16(std::string_view text) { return Widen(text, CP_UTF8); }
std::string Utf8(std::wstring_view wide) { return Narrow(wide, CP_UTF8); }

// The full, normalised form of a path (GetFullPathNameW); nullopt when it
// cannot be made.
std::optional<std::wstring> FullWidePath(const std::wstring& wide) {
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  return full;
}

// A path for the wide file calls: as it stands while it is short; from
// MAX_PATH - 12 characters on (where CreateDirectory stops), the "\\?\"
// form of its full, normalised path, which Windows takes up to 32767.
std::wstring WidePath(std::string_view path) {
  std::wstring wide = Utf16(path);
  if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\")) return wide;
  const std::optional<std::wstring> full = FullWidePath(wide);
  if (!full) return wide;
  if (full->starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full->substr(2);
  return L"\\\\?\\" + *full;
}
// The plain form of a "\\?\" path, as paths are said and compared.
std::wstring PlainPath(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}
RegKey FromHkey(HKEY key) { return reinterpret_cast<RegKey>(key); }

bool IsNotThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Closes the handle when the scope ends, whatever path leaves it.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

// What the last failed call's error means to the user.
FileStatus LastFileStatus() {
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_PATH_NOT_FOUND: return {FileCause::kFolderMissing, error};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return {FileCause::kHeld, error};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return {FileCause::kAccessDenied, error};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {FileCause::kDiskFull, error};
    default: return {FileCause::kOther, error};
  }
}

FileStatus Status(bool done) { return done ? FileStatus{} : LastFileStatus(); }

// A run that changes nothing (RefuseChanges): a change it tries fails as
// access denied.
bool changesRefused = false;
constexpr FileStatus kRefusedStatus{FileCause::kAccessDenied, ERROR_ACCESS_DENIED};

// The C runtime would pass 8-bit text to a console in the console's code
// page (Windows) or its own locale (Wine): wrong for text in any other code
// page. The console takes UTF-16 as it is. Each LF becomes CR LF, as the
// C runtime writes it.
bool ToConsoleText(std::string_view bytes, unsigned codePage, std::wstring* wide) {
  std::string lines;
  lines.reserve(bytes.size() + 16);
  for (const char c : bytes) {
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  *wide = Widen(lines, codePage);
  return !wide->empty();
}

// Older consoles refuse very long writes; the pieces never split a
// surrogate pair.
void WriteToConsole(HANDLE console, const std::wstring& text) {
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t piece = std::min(kPiece, text.size() - at);
    if (piece > 1 && at + piece < text.size() && IS_HIGH_SURROGATE(text[at + piece - 1])) --piece;
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(piece), &written, nullptr) || written == 0) {
      return;
    }
    at += written;
  }
}

OutputObserver* observer = nullptr;
HANDLE logFile = INVALID_HANDLE_VALUE;

}  // namespace

// A lock file held open; closing the handle deletes the file.
struct LockFile {
  HANDLE handle;
};

unsigned GetOutputCodePage() { return GetConsoleOutputCP(); }

bool SetOutputCodePage(unsigned codePage) { return SetConsoleOutputCP(codePage) != 0; }

namespace {

void WriteOut(std::string_view bytes, unsigned codePage) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A character device that is no console (NUL above all) gets the output
  // in blocks, as a file or a pipe does, rather than one write per piece;
  // it is flushed before any program starts and at the end.
  static const bool buffered = [&] {
    DWORD mode = 0;
    if (GetFileType(out) == FILE_TYPE_CHAR && !GetConsoleMode(out, &mode)) {
      return std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16) == 0;
    }
    return false;
  }();
  std::ignore = buffered;
  DWORD consoleMode = 0;
  std::wstring wide;
  if (!bytes.empty() && GetConsoleMode(out, &consoleMode) && ToConsoleText(bytes, codePage, &wide)) {
    std::fflush(stdout);
    WriteToConsole(out, wide);
    return;
  }
  // The program's own text goes into a pipe in the ANSI code page, as the
  // 8-bit text of earlier versions did.
  std::string ansi;
  if (codePage == kCodePageOwnText && !bytes.empty()) {
    ansi = Narrow(Utf16(bytes), CP_ACP);
    if (!ansi.empty()) bytes = ansi;
  }
  // fwrite rather than printf("%s"): a NUL byte in a script line must not
  // cut the line short. Same stream, same text mode, same buffering.
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

void WriteText(std::string_view bytes, unsigned codePage) {
  if (observer != nullptr) observer->Text(bytes, codePage);
  WriteOut(bytes, codePage);
}

void WriteProgress(std::string_view bytes, unsigned codePage) { WriteOut(bytes, codePage); }

int RunCommand(const std::string& interpreter, const std::string& interpreterLine, const std::string& commandLine,
               const std::string& folder) {
  if (ChangesRefused()) return -1;
  // The child writes straight to the inherited handles; what we buffered
  // must be out first or a redirected transcript comes out of order.
  std::fflush(stdout);
  std::wstring line = Utf16(interpreterLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    std::ignore = SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  PROCESS_INFORMATION process{};
  int exitCode = -1;
  // The program by its full path: CreateProcess searches for nothing then.
  const std::wstring program = Utf16(interpreter);
  const std::wstring start = Utf16(folder);
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : start.c_str(), &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (observer != nullptr) observer->CommandEnded(commandLine, exitCode);
  return exitCode;
}

int RunProgram(const std::string& path, const std::string& arguments) {
  if (ChangesRefused()) return -1;
  std::fflush(stdout);
  std::wstring line = Utf16("\"" + path + "\" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  int exitCode = -1;
  // By its full path: CreateProcess searches for nothing then.
  const std::wstring program = Utf16(path);
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return exitCode;
}

std::optional<std::string> GetEnvironmentValue(const std::string& name) {
  const std::wstring wideName = Utf16(name);
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return Utf8(value);
}

std::string SystemFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
  return length > 0 && length <= MAX_PATH ? Utf8(std::wstring_view(folder, length)) : std::string("C:\\Windows\\system32");
}

}  // namespace platform

// The C runtime's own splitting of the wide command line (msvcrt, which the
// program imports anyway; no header declares it).
extern "C" {
struct WideStartupInfo {
  int newMode;
};
int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards, WideStartupInfo* info);
}

namespace platform {

bool IsInteractive() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

std::optional<std::string> ReadInputLine() {
  std::fflush(stdout);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring line;
  DWORD mode = 0;
  if (GetConsoleMode(in, &mode)) {
    // The console's line editing hands over a whole line, CR LF and all.
    wchar_t buffer[256];
    for (;;) {
      DWORD got = 0;
      if (!ReadConsoleW(in, buffer, static_cast<DWORD>(std::size(buffer)), &got, nullptr) || got == 0) break;
      line.append(buffer, got);
      if (line.find(L'\n') != std::wstring::npos) break;
    }
    // Ctrl-Z and Enter: the end of input, as a file's end.
    if (line.empty() || line[0] == 0x1a) return std::nullopt;
  } else {
    char byte = 0;
    DWORD got = 0;
    std::string bytes;
    while (ReadFile(in, &byte, 1, &got, nullptr) && got == 1 && byte != '\n') bytes.push_back(byte);
    if (bytes.empty() && got == 0) return std::nullopt;
    line = Widen(bytes, kCodePageAnsi);
  }
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
  return Utf8(line);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int wideCount = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  WideStartupInfo info{0};
  std::vector<std::string> arguments;
  if (__wgetmainargs(&wideCount, &wide, &environment, 0, &info) < 0 || wide == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);  // the 8-bit ones, then
    return arguments;
  }
  for (int i = 1; i < wideCount; ++i) arguments.push_back(Utf8(wide[i]));
  return arguments;
}

void HardenProcess() {
  // Looked up at run time: older systems lack them, and the exe imports
  // nothing beyond KERNEL32, ADVAPI32 and msvcrt.
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  constexpr DWORD kSearchSystem32 = 0x00000800;    // LOAD_LIBRARY_SEARCH_SYSTEM32
  constexpr DWORD kSafeSearchMode = 0x00000001;    // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE
  constexpr DWORD kSearchModePermanent = 0x8000;   // BASE_SEARCH_PATH_PERMANENT
  constexpr int kRedirectionTrustPolicy = 16;      // ProcessRedirectionTrustPolicy
  constexpr DWORD kEnforceRedirectionTrust = 0x1;  // its EnforceRedirectionTrust flag
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);
  using SetProcessMitigationPolicyFn = BOOL(WINAPI*)(int, PVOID, SIZE_T);
  if (auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))) {
    std::ignore = set(kSearchSystem32);
  }
  if (auto set = reinterpret_cast<SetSearchPathModeFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetSearchPathMode")))) {
    std::ignore = set(kSafeSearchMode | kSearchModePermanent);
  }
  // Not having it is no error: only newer systems offer it.
  if (auto set = reinterpret_cast<SetProcessMitigationPolicyFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessMitigationPolicy")))) {
    DWORD flags = kEnforceRedirectionTrust;
    std::ignore = set(kRedirectionTrustPolicy, &flags, sizeof(flags));
  }
}

void SetOutputObserver(OutputObserver* newObserver) { observer = newObserver; }

// As it stands when it does not convert.
std::string ToUtf8(std::string_view bytes, unsigned codePage) {
  if (CodePageOf(codePage) == CP_UTF8) return std::string(bytes);
  const std::string utf8 = Utf8(Widen(bytes, codePage));
  return utf8.empty() ? std::string(bytes) : utf8;
}


bool AppendLog(std::string_view bytes) {
  if (logFile == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  return ::WriteFile(logFile, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
         wrote == bytes.size();
}

void CloseLog() {
  if (logFile != INVALID_HANDLE_VALUE) CloseHandle(logFile);
  logFile = INVALID_HANDLE_VALUE;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  // _putenv_s changes the C runtime's copy and the process's own, which
  // `system` hands to the command interpreter.
  return _putenv_s(name.c_str(), value.c_str()) == 0;
}

std::vector<std::string> ListProcessNames() {
  std::vector<std::string> names;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return names;
  HandleCloser closer{snapshot};
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    names.emplace_back(entry.szExeFile);
  }
  return names;
}

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

std::string LocalTimeText() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return text;
}

std::uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

void SleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

unsigned UserInterfaceLanguage() { return GetUserDefaultUILanguage(); }

bool IsWindows64() {
#ifdef _WIN64
  return true;
#else
  // Asked by name: Windows before 10 (1511) has no IsWow64Process2.
  using IsWow64Process2Call = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto isWow64Process2 = kernel == nullptr ? nullptr
      : reinterpret_cast<IsWow64Process2Call>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")));
  if (isWow64Process2 != nullptr) {
    USHORT process = IMAGE_FILE_MACHINE_UNKNOWN;
    USHORT native = IMAGE_FILE_MACHINE_UNKNOWN;
    if (isWow64Process2(GetCurrentProcess(), &process, &native)) return process != IMAGE_FILE_MACHINE_UNKNOWN;
  }
  BOOL emulated = FALSE;
  return IsWow64Process(GetCurrentProcess(), &emulated) && emulated;
#endif
}

long OpenKey(RegistryTree tree, const std::string& path, RegKey* key) {
  HKEY opened = nullptr;
  const HKEY hive = tree == RegistryTree::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  REGSAM access = KEY_READ;
  if (tree == RegistryTree::kMachine) access |= KEY_WOW64_64KEY;
  if (tree == RegistryTree::kMachine32) access |= KEY_WOW64_32KEY;
  const LONG result = RegOpenKeyExW(hive, Utf16(path).c_str(), 0, access, &opened);
  *key = result == ERROR_SUCCESS ? FromHkey(opened) : nullptr;
  return result;
}

long OpenSubKey(RegKey parent, const char* name, RegKey* key) {
  HKEY opened = nullptr;
  // RegOpenKey's own rule: the parent's view, read and write asked, read
  // when write is refused.
  const std::wstring wideName = Utf16(name);
  LONG result = RegOpenKeyExW(ToHkey(parent), wideName.c_str(), 0, MAXIMUM_ALLOWED, &opened);
  *key = result == ERROR_SUCCESS ? FromHkey(opened) : nullptr;
  return result;
}

// A UTF-16 text of `units` units (its NUL included, or none) into `out` as
// UTF-8 with its NUL; false when it does not fit.
bool Utf8Into(std::wstring_view wide, char* out, unsigned long size, unsigned long* written) {
  const std::string utf8 = Utf8(wide);
  if (utf8.size() + (wide.empty() || wide.back() != L'\0' ? 1 : 0) > size) return false;
  std::copy(utf8.begin(), utf8.end(), out);
  *written = static_cast<unsigned long>(utf8.size());
  if (wide.empty() || wide.back() != L'\0') out[(*written)++] = '\0';
  return true;
}

long EnumSubKey(RegKey key, unsigned long index, char* name, unsigned long size) {
  wchar_t wide[kRegTextSize];
  const LONG result = RegEnumKeyW(ToHkey(key), index, wide, kRegTextSize);
  if (result != ERROR_SUCCESS) return result;
  unsigned long written = 0;
  return Utf8Into(std::wstring_view(wide), name, size, &written) ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

long QueryValue(RegKey key, const char* valueName, unsigned char* data, unsigned long* size) {
  wchar_t wide[kRegTextSize];
  DWORD byteCount = sizeof(wide);
  const LONG result = RegQueryValueExW(ToHkey(key), Utf16(valueName).c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(wide), &byteCount);
  if (result != ERROR_SUCCESS) return result;
  if (byteCount == 0) {
    *size = 0;  // a value with no data at all
    return ERROR_SUCCESS;
  }
  unsigned long written = 0;
  const std::wstring_view text(wide, (byteCount + 1) / sizeof(wchar_t));
  if (!Utf8Into(text, reinterpret_cast<char*>(data), *size, &written)) return ERROR_MORE_DATA;
  *size = written;
  return ERROR_SUCCESS;
}

void CloseKey(RegKey key) { RegCloseKey(ToHkey(key)); }

namespace {

REGSAM ViewOf(RegistryTree tree) {
  if (tree == RegistryTree::kMachine) return KEY_WOW64_64KEY;
  if (tree == RegistryTree::kMachine32) return KEY_WOW64_32KEY;
  return 0;
}

HKEY HiveOf(RegistryTree tree) { return tree == RegistryTree::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// A value's data, read whole, as UTF-16 units, and its type; nullopt when
// it cannot be read.
std::optional<std::wstring> ReadWideValue(RegKey key, const char* valueName, DWORD* type) {
  const std::wstring name = Utf16(valueName);
  DWORD size = 0;
  if (RegQueryValueExW(ToHkey(key), name.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::wstring data(size / sizeof(wchar_t) + 2, L'\0');
  DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  if (RegQueryValueExW(ToHkey(key), name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(data.data()), &got) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(got / sizeof(wchar_t));
  return data;
}

}  // namespace

std::optional<std::string> ReadStringValue(RegKey key, const char* valueName, unsigned codePage) {
  DWORD type = 0;
  std::optional<std::wstring> text = ReadWideValue(key, valueName, &type);
  if (!text || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  while (!text->empty() && text->back() == L'\0') text->pop_back();
  return Narrow(*text, codePage);
}

long CreateKey(RegistryTree tree, const std::string& path, RegKey* key, bool* created) {
  *key = nullptr;
  *created = false;
  if (ChangesRefused()) return ERROR_ACCESS_DENIED;
  HKEY opened = nullptr;
  DWORD disposition = 0;
  const LONG result = RegCreateKeyExW(HiveOf(tree), Utf16(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_READ | KEY_WRITE | ViewOf(tree), nullptr, &opened, &disposition);
  *key = result == ERROR_SUCCESS ? FromHkey(opened) : nullptr;
  *created = disposition == REG_CREATED_NEW_KEY;
  return result;
}

long SetStringValue(RegKey key, const char* valueName, std::string_view text, unsigned codePage) {
  if (ChangesRefused()) return ERROR_ACCESS_DENIED;
  const std::wstring wide = Widen(text, codePage);
  return RegSetValueExW(ToHkey(key), Utf16(valueName).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(wide.c_str()),
                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

long SetMultiStringValue(RegKey key, const char* valueName, const std::vector<std::string>& texts) {
  if (ChangesRefused()) return ERROR_ACCESS_DENIED;
  std::wstring data;
  for (const std::string& text : texts) {
    data += Utf16(text);
    data.push_back(L'\0');
  }
  data.push_back(L'\0');
  return RegSetValueExW(ToHkey(key), Utf16(valueName).c_str(), 0, REG_MULTI_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

std::optional<std::vector<std::string>> ReadMultiStringValue(RegKey key, const char* valueName) {
  DWORD type = 0;
  const std::optional<std::wstring> data = ReadWideValue(key, valueName, &type);
  if (!data || type != REG_MULTI_SZ) return std::nullopt;
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < data->size();) {
    const std::size_t end = std::min(data->find(L'\0', at), data->size());
    if (end > at) texts.push_back(Utf8(std::wstring_view(*data).substr(at, end - at)));
    at = end + 1;
  }
  return texts;
}

long SetDwordValue(RegKey key, const char* valueName, std::uint32_t value) {
  if (ChangesRefused()) return ERROR_ACCESS_DENIED;
  const DWORD data = value;
  return RegSetValueExW(ToHkey(key), Utf16(valueName).c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&data), sizeof(data));
}

long DeleteKey(RegistryTree tree, const std::string& path) {
  if (ChangesRefused()) return ERROR_ACCESS_DENIED;
  return RegDeleteKeyExW(HiveOf(tree), Utf16(path).c_str(), ViewOf(tree), 0);
}

namespace {

// ---- Held folders and the files directly in them ----


}  // namespace

struct HeldFolder {
  // The folder (the one a held link leads to); INVALID_HANDLE_VALUE for a
  // folder held absent: none stood there, and none made since counts.
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE link = INVALID_HANDLE_VALUE;    // the link itself, where the folder is one
  std::wstring full;                     // its full path as given, without a trailing backslash
  std::wstring final;                    // where its handle is (GetFinalPathNameByHandle)
};

namespace {

std::vector<HeldFolder*> heldFolders;

// A link's owner that no standard user is: the link is an administrator's.
bool OwnedByAdministrators(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool trusted = owner != nullptr && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                                      IsWellKnownSid(owner, WinLocalSystemSid));
  PSID installer = nullptr;
  if (!trusted && owner != nullptr &&
      ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer)) {
    trusted = EqualSid(owner, installer) != 0;
    LocalFree(installer);
  }
  LocalFree(descriptor);
  return trusted;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// The held folder that holds the file at `path` directly, and the file's
// name in it; nullptr when none does.
HeldFolder* HolderOf(const std::string& path, std::wstring* name) {
  if (heldFolders.empty()) return nullptr;
  const std::optional<std::wstring> full = FullWidePath(Utf16(path));
  if (!full) return nullptr;
  const std::size_t slash = full->find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 == full->size()) return nullptr;
  std::wstring parent = WithoutTrailingBackslash(full->substr(0, slash));
  if (parent.size() == 2 && parent[1] == L':') parent.push_back(L'\\');  // a drive's root
  for (HeldFolder* held : heldFolders) {
    if (SameText(held->full, parent)) {
      *name = full->substr(slash + 1);
      return held;
    }
  }
  return nullptr;
}

// The system's native calls for opening a file relative to a folder and
// for renaming or deleting through a handle; ntdll is in every process.
struct NativeCalls {
  using CreateFn = LONG(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER, ULONG,
                                ULONG, ULONG, ULONG, PVOID, ULONG);
  using SetInformationFn = LONG(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, int);
  using ToDosErrorFn = ULONG(NTAPI*)(LONG);
  CreateFn create = nullptr;
  SetInformationFn setInformation = nullptr;
  ToDosErrorFn toDosError = nullptr;
  NativeCalls() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return;
    create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
    setInformation =
        reinterpret_cast<SetInformationFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
    toDosError = reinterpret_cast<ToDosErrorFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  }
  bool Usable() const { return create != nullptr && setInformation != nullptr && toDosError != nullptr; }
  // Sets the thread's last error from a native status; true when it succeeded.
  bool Done(LONG status) const {
    if (status >= 0) return true;
    SetLastError(toDosError(status));
    return false;
  }
};

const NativeCalls& Native() {
  static const NativeCalls calls;
  return calls;
}

constexpr ULONG kFileOpen = 1;                      // FILE_OPEN
constexpr ULONG kFileCreate = 2;                    // FILE_CREATE
constexpr ULONG kNonDirectoryFile = 0x40;           // FILE_NON_DIRECTORY_FILE
constexpr ULONG kDirectoryFile = 0x1;               // FILE_DIRECTORY_FILE
constexpr ULONG kSynchronousIo = 0x20;              // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kOpenReparsePoint = 0x200000;       // FILE_OPEN_REPARSE_POINT
constexpr ULONG kDeleteOnClose = 0x1000;            // FILE_DELETE_ON_CLOSE
constexpr int kFileRenameInformation = 10;
constexpr int kFileDispositionInformation = 13;
constexpr int kFileDispositionInformationEx = 64;
constexpr DWORD kNameSurrogate = 0x20000000;  // IsReparseTagNameSurrogate: a link of some kind

// Where the open file or folder is, as the system resolved every link on
// the way (GetFinalPathNameByHandle); empty when it cannot tell.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.assign(length + 1, L'\0');
  }
  return {};
}

std::wstring FolderPart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Whether the open file stands in the folder whose final path is
// `folderFinal`: a link at its name that leads elsewhere does not (Wine
// shows a link to a file by where it leads only).
bool StandsIn(HANDLE file, const std::wstring& folderFinal) {
  const std::wstring final = FinalPath(file);
  return final.empty() || folderFinal.empty() || SameText(FolderPart(final), folderFinal);
}

// What the open file is as far as reparse points go (its handle needs
// FILE_READ_ATTRIBUTES); nullopt when it cannot tell.
std::optional<FILE_ATTRIBUTE_TAG_INFO> TagOf(HANDLE file) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof(tag))) return std::nullopt;
  return tag;
}

bool IsNameSurrogate(const FILE_ATTRIBUTE_TAG_INFO& tag) {
  return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (tag.ReparseTag & kNameSurrogate) != 0;
}

// Whether the open file is a link itself (a symbolic link, a junction),
// or cannot be told from one.
bool IsLinkItself(HANDLE file) {
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = TagOf(file);
  return !tag || IsNameSurrogate(*tag);
}

// Whether two handles are of one file.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION two{};
  return GetFileInformationByHandle(a, &one) && GetFileInformationByHandle(b, &two) &&
         one.dwVolumeSerialNumber == two.dwVolumeSerialNumber && one.nFileIndexHigh == two.nFileIndexHigh &&
         one.nFileIndexLow == two.nFileIndexLow;
}

// What OpenIn opens.
enum class Opened {
  kFile,          // a file, never through a link at its name
  kFileOrLink,    // the same, or a link at its name itself (to delete or rename it, never to follow it)
  kFolderOrLink,  // a folder, or a link at its name itself
};

// Opens `name` of a held folder relative to it (its handle, not its path).
// A link at the name is never followed: refused, or opened itself where
// `what` takes one. Another reparse point (a cloud placeholder, a
// deduplicated file) is an ordinary file: opened again as such, and taken
// only when that is the same file. INVALID_HANDLE_VALUE with the last
// error set when it failed (ERROR_CANT_ACCESS_FILE: a link refused).
HANDLE OpenIn(const HeldFolder& folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options = 0, Opened what = Opened::kFile) {
  const NativeCalls& native = Native();
  if (!native.Usable()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  }
  if (folder.handle == INVALID_HANDLE_VALUE) {  // held absent
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  UNICODE_STRING objectName{};
  objectName.Buffer = const_cast<PWSTR>(name.c_str());
  objectName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof(attributes);
  attributes.RootDirectory = folder.handle;
  attributes.ObjectName = &objectName;
  attributes.Attributes = 0x40;  // OBJ_CASE_INSENSITIVE
  const ULONG kind = what == Opened::kFolderOrLink ? kDirectoryFile : kNonDirectoryFile;
  const auto create = [&](ULONG reparse) {
    IO_STATUS_BLOCK status{};
    HANDLE file = INVALID_HANDLE_VALUE;
    const LONG result = native.create(&file, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &status, nullptr,
                                      FILE_ATTRIBUTE_NORMAL, share, disposition,
                                      options | kind | kSynchronousIo | reparse, nullptr, 0);
    return native.Done(result) ? file : INVALID_HANDLE_VALUE;
  };
  HANDLE file = create(kOpenReparsePoint);
  if (file == INVALID_HANDLE_VALUE) {
    // As CreateFile says it of a name that is taken.
    if (disposition == kFileCreate && GetLastError() == ERROR_ALREADY_EXISTS) SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition == kFileCreate) return file;
  const auto refuse = [&] {
    CloseHandle(file);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  };
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = TagOf(file);
  if (!tag) return refuse();
  if (IsNameSurrogate(*tag)) return what == Opened::kFile ? refuse() : file;
  // Wine shows a link to a file by where it leads only.
  if (!StandsIn(file, folder.final)) return refuse();
  if ((tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return file;
  HANDLE plain = create(0);
  const bool same = plain != INVALID_HANDLE_VALUE && SameFile(file, plain);
  CloseHandle(file);
  if (same) return plain;
  if (plain != INVALID_HANDLE_VALUE) CloseHandle(plain);
  SetLastError(ERROR_CANT_ACCESS_FILE);
  return INVALID_HANDLE_VALUE;
}

// Whether a failed open met a link (OpenIn's refusal).
FileStatus OpenFailure() {
  if (GetLastError() == ERROR_CANT_ACCESS_FILE) return {FileCause::kLink, ERROR_CANT_ACCESS_FILE};
  return LastFileStatus();
}

// Deletes the open file through its handle (opened with DELETE access).
bool DeleteThrough(HANDLE file) {
  struct {
    BOOLEAN deleteFile;
  } disposition{TRUE};
  IO_STATUS_BLOCK status{};
  const NativeCalls& native = Native();
  if (native.Usable()) {
    // The name goes at once, also while others hold the file open, where
    // the system offers it (FILE_DISPOSITION_DELETE | FILE_DISPOSITION_POSIX_SEMANTICS).
    ULONG flags = 0x1 | 0x2;
    if (native.setInformation(file, &status, &flags, sizeof(flags), kFileDispositionInformationEx) >= 0) return true;
    return native.Done(native.setInformation(file, &status, &disposition, sizeof(disposition),
                                             kFileDispositionInformation));
  }
  FILE_DISPOSITION_INFO info{TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof(info)) != 0;
}

// Windows says "access denied" also for a file that another program holds
// open (a loaded DLL, an editor): that is said as held.
FileStatus HeldOrAsSaid(FileStatus status, const std::string& path) {
  if (status.cause == FileCause::kAccessDenied && IsHeldOpen(path, true)) return {FileCause::kHeld, status.code};
  return status;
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
  std::wstring name;
  const HeldFolder* holder = HolderOf(path, &name);
  HANDLE file = holder != nullptr
                    ? OpenIn(*holder, name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, kFileOpen)
                    : CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (IsNotThere(GetLastError())) return ReadResult::kMissing;
    if (GetLastError() == ERROR_CANT_ACCESS_FILE) return failed(OpenFailure());
    return failed(HeldOrAsSaid(LastFileStatus(), path));
  }
  HandleCloser closer{file};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return failed(LastFileStatus());
  if (size.QuadPart > 0x7fffffff) return failed({FileCause::kOther, ERROR_FILE_TOO_LARGE});
  bytes->resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes->size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(bytes->size() - done);
    if (!::ReadFile(file, bytes->data() + done, want, &got, nullptr)) return failed(LastFileStatus());
    if (got == 0) break;  // the file shrank while we read it
    done += got;
  }
  // A file that grew or shrank under us was not read whole.
  DWORD extra = 0;
  char probe = 0;
  if (done != bytes->size() || !::ReadFile(file, &probe, 1, &extra, nullptr) || extra != 0) {
    return failed({FileCause::kHeld, ERROR_LOCK_VIOLATION});
  }
  return ReadResult::kRead;
}

namespace {

// A file made new for writing, shared for reading: relative to its held
// folder where one holds it. INVALID_HANDLE_VALUE when anything stands at
// the name or it cannot be made.
HANDLE CreateNew(const std::string& path) {
  std::wstring name;
  const HeldFolder* holder = HolderOf(path, &name);
  return holder != nullptr ? OpenIn(*holder, name, GENERIC_WRITE, FILE_SHARE_READ, kFileCreate)
                           : CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

FileStatus WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (ChangesRefused()) return kRefusedStatus;
  HANDLE file = CreateNew(path);
  if (file == INVALID_HANDLE_VALUE) return LastFileStatus();
  HandleCloser closer{file};
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(bytes.size() - done);
    if (!::WriteFile(file, bytes.data() + done, want, &wrote, nullptr)) return LastFileStatus();
    if (wrote == 0) return {FileCause::kDiskFull, ERROR_DISK_FULL};
    done += wrote;
  }
  return Status(FlushFileBuffers(file) != 0);
}

// A file opened to read or write in pieces. Appends go after what the
// handle wrote; reads and WriteAt name their offset.
struct OpenFile {
  HANDLE handle;
  std::uint64_t appended;
  int flushing = 0;     // FlushBeside's flushes not yet done
  DWORD flushError = 0;  // the first of them that failed
};

namespace {

// The program's own file while it is held; its handle is
// INVALID_HANDLE_VALUE otherwise, so that a read through it fails.
OpenFile ownOpen{INVALID_HANDLE_VALUE, 0};

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Writes all the bytes at `offset`, in pieces the call takes.
FileStatus WriteAllAt(HANDLE file, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED at = At(offset);
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(file, bytes.data(), want, &wrote, &at)) return LastFileStatus();
    if (wrote == 0) return {FileCause::kDiskFull, ERROR_DISK_FULL};
    bytes.remove_prefix(wrote);
    offset += wrote;
  }
  return {};
}

}  // namespace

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
  const DWORD share = othersMayWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  std::wstring name;
  const HeldFolder* holder = HolderOf(path, &name);
  HANDLE handle = holder != nullptr ? OpenIn(*holder, name, GENERIC_READ, share, kFileOpen)
                                    : CreateFileW(WidePath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (IsNotThere(GetLastError())) return ReadResult::kMissing;
    if (GetLastError() == ERROR_CANT_ACCESS_FILE) return failed(OpenFailure());
    return failed(HeldOrAsSaid(LastFileStatus(), path));
  }
  LARGE_INTEGER bytes{};
  if (!GetFileSizeEx(handle, &bytes)) {
    const FileStatus status = LastFileStatus();
    CloseHandle(handle);
    return failed(status);
  }
  *size = static_cast<std::uint64_t>(bytes.QuadPart);
  *file = new OpenFile{handle, 0};
  return ReadResult::kRead;
}

FileStatus CreateToWrite(const std::string& path, FileHandle* file) {
  *file = nullptr;
  if (ChangesRefused()) return kRefusedStatus;
  HANDLE handle = CreateNew(path);
  if (handle == INVALID_HANDLE_VALUE) return LastFileStatus();
  *file = new OpenFile{handle, 0};
  return {};
}

std::uint64_t FileSize(FileHandle file) {
  LARGE_INTEGER size{};
  if (file == nullptr || !GetFileSizeEx(file->handle, &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

FileStatus ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  if (file == nullptr) return {FileCause::kOther, ERROR_INVALID_HANDLE};
  while (*got < size) {
    OVERLAPPED at = At(offset + *got);
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - *got, 1u << 30));
    if (!::ReadFile(file->handle, buffer + *got, want, &read, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastFileStatus();
    }
    if (read == 0) break;
    *got += read;
  }
  return {};
}

FileStatus Append(FileHandle file, std::string_view bytes) {
  if (file == nullptr) return {FileCause::kOther, ERROR_INVALID_HANDLE};
  const FileStatus status = WriteAllAt(file->handle, file->appended, bytes);
  if (status) file->appended += bytes.size();
  return status;
}

FileStatus WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes) {
  if (file == nullptr) return {FileCause::kOther, ERROR_INVALID_HANDLE};
  if (offset + bytes.size() > file->appended) return {FileCause::kOther, ERROR_INVALID_PARAMETER};
  return WriteAllAt(file->handle, offset, bytes);
}

FileStatus Flush(FileHandle file) {
  if (file == nullptr) return {FileCause::kOther, ERROR_INVALID_HANDLE};
  return Status(FlushFileBuffers(file->handle) != 0);
}

namespace {

// The flushes that FlushBeside started, done one after another by a worker
// thread; each file keeps its outcome until Flushed takes it.
struct Flusher {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE changed;
  std::vector<OpenFile*> queue;
  bool started = false;
  bool threadFailed = false;
};
Flusher flusher;

DWORD WINAPI FlushQueued(void*) {
  EnterCriticalSection(&flusher.lock);
  for (;;) {
    while (flusher.queue.empty()) SleepConditionVariableCS(&flusher.changed, &flusher.lock, INFINITE);
    OpenFile* file = flusher.queue.front();
    flusher.queue.erase(flusher.queue.begin());
    LeaveCriticalSection(&flusher.lock);
    const DWORD error = FlushFileBuffers(file->handle) ? 0 : GetLastError();
    EnterCriticalSection(&flusher.lock);
    if (error != 0 && file->flushError == 0) file->flushError = error;
    --file->flushing;
    WakeAllConditionVariable(&flusher.changed);
  }
}

}  // namespace

void FlushBeside(FileHandle file) {
  if (file == nullptr) return;
  if (!flusher.started) {
    flusher.started = true;
    InitializeCriticalSection(&flusher.lock);
    InitializeConditionVariable(&flusher.changed);
    HANDLE thread = CreateThread(nullptr, 64 * 1024, FlushQueued, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
      flusher.threadFailed = true;
    } else {
      CloseHandle(thread);
    }
  }
  if (flusher.threadFailed) {
    // No thread: the flush is done here and now.
    if (!FlushFileBuffers(file->handle) && file->flushError == 0) file->flushError = GetLastError();
    return;
  }
  EnterCriticalSection(&flusher.lock);
  ++file->flushing;
  flusher.queue.push_back(file);
  WakeAllConditionVariable(&flusher.changed);
  LeaveCriticalSection(&flusher.lock);
}

FileStatus Flushed(FileHandle file) {
  if (file == nullptr) return {FileCause::kOther, ERROR_INVALID_HANDLE};
  DWORD error = 0;
  if (flusher.started) {
    EnterCriticalSection(&flusher.lock);
    while (file->flushing > 0) SleepConditionVariableCS(&flusher.changed, &flusher.lock, INFINITE);
    error = std::exchange(file->flushError, DWORD{0});
    LeaveCriticalSection(&flusher.lock);
  }
  if (error == 0) return {};
  SetLastError(error);
  return LastFileStatus();
}

void CloseFile(FileHandle file) {
  if (file == nullptr || file == &ownOpen) return;
  std::ignore = Flushed(file);  // never while the worker holds it
  CloseHandle(file->handle);
  delete file;
}

std::string RandomName() {
  unsigned char bytes[8] = {};
  if (!RtlGenRandom(bytes, sizeof(bytes))) {
    // Unpredictable enough where the generator fails: the name only has to
    // be new, CREATE_NEW refuses anything that stands there.
    const ULONGLONG mixed = GetTickCount64() * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
    for (unsigned i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<unsigned char>(mixed >> (8 * i));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name;
  for (const unsigned char byte : bytes) {
    name.push_back(kDigits[byte >> 4]);
    name.push_back(kDigits[byte & 15]);
  }
  return name;
}


FileStatus ReplaceFileWith(const std::string& from, const std::string& to) {
  if (ChangesRefused()) return kRefusedStatus;
  std::wstring fromName;
  std::wstring toName;
  const HeldFolder* holder = HolderOf(from, &fromName);
  if (holder != nullptr && HolderOf(to, &toName) == holder) {
    // The file moved is the one opened here, and it lands in the held
    // folder whatever anybody did to the names meanwhile.
    HANDLE file = OpenIn(*holder, fromName, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kFileOpen);
    if (file == INVALID_HANDLE_VALUE) return OpenFailure();
    HandleCloser closer{file};
    const std::size_t nameBytes = toName.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = holder->handle;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(toName.begin(), toName.end(), rename->FileName);
    IO_STATUS_BLOCK status{};
    if (Native().Done(Native().setInformation(file, &status, rename, static_cast<ULONG>(buffer.size()),
                                              kFileRenameInformation))) {
      return {};
    }
    return HeldOrAsSaid(LastFileStatus(), to);
  }
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return HeldOrAsSaid(LastFileStatus(), to);
}

namespace {

// Opens a file to delete it, never through a link: relative to its held
// folder, or by its path. A link at the name is the link itself, deleted as
// such where `linkTaken` (what it leads to is never touched), else refused.
HANDLE OpenToDelete(const std::string& path, ACCESS_MASK access, DWORD share, bool linkTaken) {
  std::wstring name;
  if (const HeldFolder* holder = HolderOf(path, &name)) {
    return OpenIn(*holder, name, access, share, kFileOpen, 0, linkTaken ? Opened::kFileOrLink : Opened::kFile);
  }
  HANDLE file = CreateFileW(WidePath(path).c_str(), access | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file != INVALID_HANDLE_VALUE && !linkTaken && (IsLinkItself(file) || LinkKindOf(path) == LinkKind::kLink)) {
    CloseHandle(file);
    SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

FileStatus RemoveFile(const std::string& path) {
  if (ChangesRefused()) return kRefusedStatus;
  HANDLE file = OpenToDelete(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_CANT_ACCESS_FILE) return OpenFailure();
    return HeldOrAsSaid(LastFileStatus(), path);
  }
  HandleCloser closer{file};
  if (DeleteThrough(file)) return {};
  return HeldOrAsSaid(LastFileStatus(), path);
}

FileStatus RemoveStaleLock(const std::string& path) {
  if (ChangesRefused()) return kRefusedStatus;
  // Shared with nobody: a live run's lock cannot be opened so.
  HANDLE file = OpenToDelete(path, DELETE | FILE_READ_ATTRIBUTES, 0, false);
  if (file == INVALID_HANDLE_VALUE) return OpenFailure();
  HandleCloser closer{file};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return LastFileStatus();
  const bool lockLike = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                        info.nFileSizeHigh == 0 && info.nFileSizeLow == 0 && info.nNumberOfLinks == 1;
  if (!lockLike) return {FileCause::kOther, ERROR_INVALID_DATA};
  return Status(DeleteThrough(file));
}

HoldResult HoldFolder(const std::string& path, bool ownedLinkTaken, FolderHold* hold, FileStatus* failure) {
  *hold = nullptr;
  FileStatus unused;
  if (failure == nullptr) failure = &unused;
  const std::optional<std::wstring> full = FullWidePath(Utf16(path));
  if (!full) {
    *failure = LastFileStatus();
    return HoldResult::kFailed;
  }
  auto* held = new HeldFolder{INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, WithoutTrailingBackslash(*full), {}};
  const auto keep = [&](HoldResult result) {
    heldFolders.push_back(held);
    *hold = held;
    return result;
  };
  const auto drop = [&](HoldResult result) {
    if (held->handle != INVALID_HANDLE_VALUE) CloseHandle(held->handle);
    if (held->link != INVALID_HANDLE_VALUE) CloseHandle(held->link);
    delete held;
    return result;
  };
  constexpr DWORD kAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
  // No FILE_SHARE_DELETE: nobody may rename or delete it while it is held.
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const std::wstring wide = WidePath(path);
  const auto open = [&](DWORD flags) {
    return CreateFileW(wide.c_str(), kAccess, kShare, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                       nullptr);
  };
  // In a held folder: opened relative to it, and absent when it is.
  std::wstring name;
  const HeldFolder* parent = HolderOf(path, &name);
  HANDLE folder = parent != nullptr
                      ? OpenIn(*parent, name, kAccess, kShare, kFileOpen, 0, Opened::kFolderOrLink)
                      : open(FILE_FLAG_OPEN_REPARSE_POINT);
  if (folder == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_CANT_ACCESS_FILE) return drop(HoldResult::kLink);
    // A name no folder can have (a double quote, a '>'), or a file there:
    // no folder, and none made there later counts while it is held.
    if (IsNotThere(error) || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY) return keep(HoldResult::kMissing);
    *failure = LastFileStatus();
    return drop(HoldResult::kFailed);
  }
  held->handle = folder;
  const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = TagOf(folder);
  if (!tag) {
    *failure = LastFileStatus();
    return drop(HoldResult::kFailed);
  }
  // Wine shows a link made from Linux by its path only.
  const bool isLink = (tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || LinkKindOf(path) != LinkKind::kNone;
  if (!isLink && (tag->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(folder);
    held->handle = INVALID_HANDLE_VALUE;
    return keep(HoldResult::kMissing);
  }
  if (isLink) {
    if (parent != nullptr || !ownedLinkTaken || !OwnedByAdministrators(folder)) return drop(HoldResult::kLink);
    held->link = folder;
    held->handle = open(0);
    if (held->handle == INVALID_HANDLE_VALUE) {
      const bool missing = IsNotThere(GetLastError());
      *failure = LastFileStatus();
      return drop(missing ? HoldResult::kMissing : HoldResult::kFailed);
    }
  }
  held->final = FinalPath(held->handle);
  return keep(HoldResult::kHeld);
}

void ReleaseFolder(FolderHold hold) {
  if (hold == nullptr) return;
  std::erase(heldFolders, hold);
  if (hold->handle != INVALID_HANDLE_VALUE) CloseHandle(hold->handle);
  if (hold->link != INVALID_HANDLE_VALUE) CloseHandle(hold->link);
  delete hold;
}

bool ListFiles(const std::string& folder, std::vector<std::string>* names, std::vector<std::string>* folders) {
  names->clear();
  if (folders != nullptr) folders->clear();
  // A folder held absent is not there, whatever stands at its name now.
  if (const std::optional<std::wstring> full = FullWidePath(Utf16(folder))) {
    const std::wstring tidy = WithoutTrailingBackslash(*full);
    for (const HeldFolder* held : heldFolders) {
      if (held->handle == INVALID_HANDLE_VALUE && SameText(held->full, tidy)) return false;
    }
  }
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WidePath(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string name = Utf8(found.cFileName);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names->push_back(name);
    } else if (folders != nullptr && name != "." && name != "..") {
      folders->push_back(name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

FileStatus CreateFolder(const std::string& path) {
  if (ChangesRefused()) return kRefusedStatus;
  return Status(CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0);
}

bool RemoveFolder(const std::string& path) {
  if (ChangesRefused()) return false;
  return RemoveDirectoryW(WidePath(path).c_str()) != 0;
}

bool DeleteAtRestart(const std::string& path) {
  if (ChangesRefused()) return false;
  return MoveFileExW(WidePath(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

void RefuseChanges(bool on) { changesRefused = on; }

bool ChangesRefused() {
  if (changesRefused) SetLastError(ERROR_ACCESS_DENIED);
  return changesRefused;
}

bool HoldOwnFile() {
  if (ownOpen.handle != INVALID_HANDLE_VALUE) return true;
  const std::string path = ProgramPath();
  if (path.empty()) return false;
  ownOpen.handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  return ownOpen.handle != INVALID_HANDLE_VALUE;
}

FileHandle OwnFile() { return ownOpen.handle != INVALID_HANDLE_VALUE ? &ownOpen : nullptr; }

void ReleaseOwnFile() {
  if (ownOpen.handle != INVALID_HANDLE_VALUE) CloseHandle(ownOpen.handle);
  ownOpen.handle = INVALID_HANDLE_VALUE;
}

std::string_view OwnImage() {
  const auto* base = reinterpret_cast<const char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return std::string_view(base, nt->OptionalHeader.SizeOfImage);
}

std::uint64_t OwnImageBase() { return reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)); }

std::string FullPath(const std::string& path) {
  const std::optional<std::wstring> full = FullWidePath(Utf16(path));
  return full ? Utf8(*full) : path;
}

std::string ProgramPath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  // A long path may come as "\\?\...": the plain form is the one said and kept.
  return Utf8(PlainPath(path));
}

std::string FixedDriveLetters() {
  std::string letters;
  const DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((drives & (DWORD{1} << i)) == 0) continue;
    const char root[] = {static_cast<char>('A' + i), ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_FIXED) letters.push_back(root[0]);
  }
  return letters;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsHeldOpen(const std::string& path, bool forWriting) {
  HANDLE file = CreateFileW(WidePath(path).c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

LinkKind LinkKindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return LinkKind::kNone;
  // The reparse tag stands in dwReserved0 of the file's find data.
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WidePath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return LinkKind::kLink;  // cannot tell: take it for the worst
  FindClose(search);
  return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT
             ? LinkKind::kLink
             : LinkKind::kOtherReparse;
}

namespace {

// Whether the folder at `folder`, a reparse point of another kind than a
// link, still leads elsewhere: where it is, as the system resolves it, is
// not where its path says (Wine shows its links so; a cloud folder stays
// where it is).
bool LeadsElsewhere(const std::string& folder) {
  HANDLE opened = CreateFileW(WidePath(folder).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return true;
  const std::wstring final = PlainPath(FinalPath(opened));
  CloseHandle(opened);
  const std::optional<std::wstring> full = FullWidePath(Utf16(folder));
  return final.empty() || !full || !SameText(WithoutTrailingBackslash(final), WithoutTrailingBackslash(*full));
}

// Whether a folder on the way to `path` is a link whose owner is not an
// administrator's.
bool ForeignLinkOnTheWay(const std::string& path) {
  const std::optional<std::wstring> full = FullWidePath(Utf16(path));
  if (!full) return false;
  for (std::size_t slash = full->find(L'\\', 3); slash != std::wstring::npos; slash = full->find(L'\\', slash + 1)) {
    const std::string folder = Utf8(full->substr(0, slash));
    const LinkKind kind = LinkKindOf(folder);
    if (kind == LinkKind::kNone) continue;
    // A cloud folder (OneDrive's) is a reparse point too, and no link.
    if (kind == LinkKind::kOtherReparse && !LeadsElsewhere(folder)) continue;
    HANDLE link = CreateFileW(WidePath(folder).c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (link == INVALID_HANDLE_VALUE) return true;
    const bool owned = OwnedByAdministrators(link);
    CloseHandle(link);
    if (!owned) return true;
  }
  return false;
}

}  // namespace

namespace {

// Whether the open log stands in the folder its path names, as that
// folder itself resolves.
bool LogStandsWhereNamed(HANDLE log, const std::string& path) {
  const std::optional<std::wstring> full = FullWidePath(Utf16(path));
  if (!full) return true;
  HANDLE folder = CreateFileW(WidePath(Utf8(FolderPart(*full))).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return true;
  const std::wstring folderFinal = FinalPath(folder);
  CloseHandle(folder);
  return StandsIn(log, folderFinal);
}

}  // namespace

FileStatus OpenLog(const std::string& path) {
  CloseLog();
  if (ForeignLinkOnTheWay(path)) return {FileCause::kLink, ERROR_CANT_ACCESS_FILE};
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end
  // of the file as it is then, also while other runs append to it. A link
  // at the name is opened itself, and refused.
  logFile = CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (logFile == INVALID_HANDLE_VALUE) return LastFileStatus();
  if (IsLinkItself(logFile) || LinkKindOf(path) == LinkKind::kLink || !LogStandsWhereNamed(logFile, path)) {
    CloseLog();
    return {FileCause::kLink, ERROR_CANT_ACCESS_FILE};
  }
  // Another reparse point (a cloud placeholder) is an ordinary file: its
  // data is reached without the flag, and only where that is the same file.
  if (const std::optional<FILE_ATTRIBUTE_TAG_INFO> tag = TagOf(logFile);
      tag && (tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    HANDLE plain = CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    const bool same = plain != INVALID_HANDLE_VALUE && SameFile(logFile, plain);
    CloseLog();
    if (!same) {
      if (plain != INVALID_HANDLE_VALUE) CloseHandle(plain);
      return {FileCause::kLink, ERROR_CANT_ACCESS_FILE};
    }
    logFile = plain;
  }
  return {};
}

bool ClearReadOnly(const std::string& path) {
  if (ChangesRefused()) return false;
  std::wstring name;
  if (const HeldFolder* holder = HolderOf(path, &name)) {
    HANDLE file = OpenIn(*holder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kFileOpen);
    if (file == INVALID_HANDLE_VALUE) return false;
    HandleCloser closer{file};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic))) return false;
    if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
    basic.FileAttributes &= ~DWORD{FILE_ATTRIBUTE_READONLY};
    // 0: each time stays as it is.
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart =
        basic.ChangeTime.QuadPart = 0;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic)) != 0;
  }
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return SetFileAttributesW(WidePath(path).c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) != 0;
}

LockResult TakeLock(const std::string& path, LockHandle* lock) {
  *lock = nullptr;
  if (ChangesRefused()) return LockResult::kFailed;
  std::wstring name;
  const HeldFolder* holder = HolderOf(path, &name);
  HANDLE file = holder != nullptr
                    ? OpenIn(*holder, name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, kFileCreate, kDeleteOnClose)
                    : CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    *lock = new LockFile{file};
    return LockResult::kTaken;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_SHARING_VIOLATION) {
    return LockResult::kHeld;
  }
  // A lock file whose holder is closing it (delete pending) refuses access;
  // without a lock file, access denied means no rights in the folder.
  if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return LockResult::kHeld;
  }
  return LockResult::kFailed;
}

void ReleaseLock(LockHandle lock) {
  if (lock == nullptr) return;
  CloseHandle(lock->handle);
  delete lock;
}

}  // namespace platform
