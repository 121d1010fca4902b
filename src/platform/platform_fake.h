// Controls of the substitute platform layer that the native build links in
// place of Win32. Tests fill the registry, read the transcript and make any
// single operation fail. Files are real: the native file system, with a
// Windows path's backslashes taken as folder separators; paths and names
// are UTF-8, as the real seam gives them, and long ones work as there.
//
// The transcript holds "\n" exactly as the core passed it. On Windows the C
// runtime turns each LF into CR LF on the way out, so unit expectations hold
// "\n" and end-to-end expectations hold "\r\n". Neither side is wrong.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace fake {

enum class Op {
  kGetOutputCodePage,
  kSetOutputCodePage,
  kWriteText,
  kRunCommand,
  kSetEnvironmentValue,
  kGetEnvironmentValue,
  kIsWindows64,
  kListProcessNames,
  kOpenKey,
  kOpenSubKey,
  kEnumSubKey,
  kQueryValue,
  kCloseKey,
  kReadWholeFile,
  kWriteWholeFile,
  kReplaceFileWith,
  kRemoveFile,
  kListFiles,
  kFixedDriveLetters,
  kCreateFolder,
  kRemoveFolder,
  kDeleteAtRestart,
  kReadStringValue,
  kCreateKey,
  kSetValue,
  kDeleteKey,
  kHoldOwnFile,
  kIsFolder,
  kIsFile,
  kLinkKindOf,
  kClearReadOnly,
  kIsHeldOpen,
  kTakeLock,
  kOpenLog,
  kAppendLog,
  kOpenToRead,
  kCreateToWrite,
  kReadAt,
  kAppend,
  kWriteAt,
  kFlush,
  kRemoveStaleLock,
  kHoldFolder,
};
const char* OpName(Op op);

// Back to a fresh machine: empty registry, x64, console code page 936, empty
// transcript, no failures, call counter at 0.
void Reset();

// ---- Registry (paths below HKEY_LOCAL_MACHINE, '\' separated) -------------
// A path that starts with "HKEY_CURRENT_USER\" is below HKEY_CURRENT_USER.
// HKEY_LOCAL_MACHINE's 32-bit view of SOFTWARE\X is SOFTWARE\Wow6432Node\X.
void AddKey(std::string_view path);
// Stores raw bytes: an empty string means a value with no data at all.
void SetValue(std::string_view path, std::string_view valueName, std::string_view bytes);
// Stores a string value as the 8-bit API returns it: the text and its NUL.
void SetString(std::string_view path, std::string_view valueName, std::string_view text);
// Stores a REG_MULTI_SZ value: each text with its NUL, and one NUL more.
void SetMultiString(std::string_view path, std::string_view valueName, const std::vector<std::string>& texts);
// Opening this key (by path or as a subkey) fails with access denied.
void DenyOpen(std::string_view path);
int OpenKeyCount();
// Whether the key is there, and a value's bytes as stored (a string with its
// NUL, a DWORD as four bytes, lowest first); nullopt when missing.
bool HasKey(std::string_view path);
std::optional<std::string> ValueOf(std::string_view path, std::string_view valueName);
// Both trees, every key and value, one per line in sorted order: a test
// compares two of them to see whether anything changed.
std::string RegistryDump();

// A person at a console (IsInteractive) who types these lines, one per
// ReadInputLine, and then ends the input.
void SetInteractive(bool interactive, std::vector<std::string> lines = {});

// Whether the fake Windows is 64-bit (IsWindows64); it is unless told.
void SetWindows64(bool windows64);
// The LANGID that UserInterfaceLanguage reports (0x0409, English, by default).
void SetUserInterfaceLanguage(unsigned langId);
// The letters of the fixed drives that FixedDriveLetters reports ("CD");
// none by default. A drive's root "C:\" is the folder "C:" of the working
// directory, as every Windows path reaches the native file system.
void SetFixedDrives(std::string letters);

// ---- The program's own image --------------------------------------------------
// The running program's path (default "C:\Kit\LinkSetup.exe": the folder
// "C:/Kit" of the working directory).
void SetProgramPath(std::string path);
// The program's file as HoldOwnFile and OwnFile find it (nullopt, the
// default: it cannot be opened), and its image as the loader mapped it at
// `base`.
void SetOwnFile(std::optional<std::string> bytes);
void SetOwnImage(std::string image, std::uint64_t base);
// The paths that DeleteAtRestart marked, in call order.
std::vector<std::string> PendingDeletes();
// The image names that ListProcessNames reports.
void SetProcesses(std::vector<std::string> names);

// ---- Faults ---------------------------------------------------------------
// Every call of `op` fails from its `nth` call on (1-based), or only
// `times` calls from there when `times` is given; nth 0 clears it.
void FailOperation(Op op, long nth = 1, long times = -1);
// What a file call failed that way says of its cause (by default
// FileCause::kOther, Windows error 1117).
void SetFailureCause(platform::FileStatus status);
// The n-th platform call overall (1-based) fails; 0 clears it.
void FailCall(long n);
// Runs `action` right before the `nth` call (1-based) of `op`, which then
// goes on as usual: another program changing a file between two steps.
void BeforeCall(Op op, long nth, std::function<void()> action);
// Every change refused while the run refused changes (platform::
// RefuseChanges), as the operation's name and its path, in call order.
std::vector<std::string> RefusedChanges();
// What a refused change calls besides (the unit tests' main fails the
// test there); it stays through Reset. nullptr: nothing.
void OnRefusedChange(std::function<void(const std::string& what)> handler);
long CallCount();
std::vector<Op> CallLog();

// ---- Time and other runs ------------------------------------------------------
// The clock stands still but for SleepMilliseconds, which moves it on.
std::uint64_t Now();
// Another process holds the lock file at `path` (a Windows path) until the
// clock reaches `untilMs` (forever by default): the file exists, cannot be
// deleted, and TakeLock says it is held.
void HoldLock(std::string_view path, std::uint64_t untilMs = UINT64_MAX);
// Lock files held now by this process.
int LocksHeld();
// Another process holds the file at `path` (a Windows path) open, sharing
// it for reading only (`readSharing`, as a loaded DLL is) or not at all:
// nothing here can write, replace or delete it, nor read it without
// sharing.
void HoldFile(std::string_view path, bool readSharing);

// ---- Log --------------------------------------------------------------------
// Everything appended to the log, each append as one element.
std::vector<std::string> LogAppends();

// ---- Transcript -----------------------------------------------------------
// Output bytes as written, code-page switches as "{cp N}", command lines as
// "{run LINE}", environment changes as "{env NAME=VALUE}", in call order.
std::string Transcript();
// The same, with "<N>" in front of each text written in code page N when
// it differs from the code page of the text before it.
std::string TaggedTranscript();
// What RunProgram does: `run` gets the program's path and arguments and
// gives its exit code (by default nothing starts: -1). The transcript
// records "{start "PATH" ARGUMENTS}".
void OnRunProgram(std::function<int(const std::string& path, const std::string& arguments)> run);
// The command interpreter's exit code for command lines that start with
// `prefix` (0 for all others); -1 means it could not be started.
void SetCommandResult(std::string_view prefix, int exitCode);
std::vector<std::string> Commands();
// The command interpreter each command ran in, in call order.
std::vector<std::string> Interpreters();
// The whole command line each interpreter was started with, in call order.
std::vector<std::string> InterpreterLines();
// A variable of the process's environment (nullopt: unset), as
// GetEnvironmentValue reads it; SetEnvironmentValue sets it too.
void SetEnvironment(std::string_view name, std::optional<std::string> value);
// The file or folder at `path` (a Windows path) is a reparse point of
// another kind than a link (a cloud placeholder). Symbolic links of the
// native file system count as links.
void MarkOtherReparse(std::string_view path);
// Another user's hand: the file or folder at `path` (a Windows path) is
// renamed aside (to PATH.moved-away) and a symbolic link to `target` takes
// its place. False, with nothing changed, where the run holds that folder
// (HoldFolder): Windows refuses to rename a folder held without delete
// sharing.
bool ExchangeForLink(std::string_view path, std::string_view target);
// Whether the run holds the folder at `path` now.
bool IsHeldByTheRun(std::string_view path);
// Whether links count as made by an administrator (HoldFolder takes such a
// one where asked, and a log's way may pass one); they do not by default.
void SetLinksOwnedByAdministrators(bool owned);
unsigned CurrentCodePage();
// Output also goes to the real standard output, where a test can capture
// it; fuzzers and benchmarks turn that off.
void EchoOutput(bool on);

}  // namespace fake
