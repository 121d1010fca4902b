// The one seam between LinkSetup and the operating system.
//
// Two implementations exist and exactly one is linked: platform_win32.cpp in
// the Windows builds, platform_fake.cpp (an in-memory registry, a recorded
// console and command interpreter, the real POSIX file system) in the native
// build that runs the unit tests. Paths, names and registry texts are UTF-8
// here and UTF-16 on the other side: any character Windows allows works on
// any ANSI code page. Other texts pass as the bytes they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Why a file call failed, as far as a message can tell the user.
enum class FileCause {
  kNone,           // it did not fail
  kFolderMissing,  // a folder of the path is not there
  kHeld,           // another program holds the file open
  kAccessDenied,   // no rights to it, or it is read-only
  kDiskFull,
  kLink,           // a link stands at the name, or on the way to it, and is not followed
  kOther,          // anything else: `code` says what
};

// The outcome of a file call: true when it did what it says, else why not.
struct FileStatus {
  FileCause cause = FileCause::kNone;
  unsigned long code = 0;  // the system's error number (GetLastError) when it failed
  bool ok() const { return cause == FileCause::kNone; }
  explicit operator bool() const { return ok(); }
};

// ---- Console -------------------------------------------------------------

// The console's output code page (GetConsoleOutputCP); 0 when there is none.
unsigned GetOutputCodePage();

// Switches the console's output code page (SetConsoleOutputCP). Callers
// ignore the result by design; it is returned for the record.
bool SetOutputCodePage(unsigned codePage);

// Code pages that texts are written in.
constexpr unsigned kCodePageAnsi = 0;  // the system's ANSI code page (CP_ACP)
constexpr unsigned kCodePageGbk = 936;
constexpr unsigned kCodePageUtf8 = 65001;
// The program's own UTF-8 text (a path, a name): a console shows it as it
// is, a pipe gets it in the ANSI code page ("?" for what that cannot
// spell, as ever), the log holds it whole.
constexpr unsigned kCodePageOwnText = 1;

// Writes text that is in `codePage` to standard output. On a console it is
// shown as written, whatever the console's own code page (converted to
// UTF-16, each LF as CR LF, after what the C runtime holds). Otherwise the
// bytes go out as they stand (NUL bytes included) through the C runtime's
// buffered stream, in text mode: each LF as CR LF on Windows.
void WriteText(std::string_view bytes, unsigned codePage);

// Writes text as WriteText does, but the output observer (the run's log)
// does not see it: a line that tells what a long step is doing, for the
// person who waits.
void WriteProgress(std::string_view bytes, unsigned codePage);

// Flushes standard output, then starts the command interpreter named by
// its full path (never searched for) with `interpreterLine`, its whole
// command line (the caller builds it: app::InterpreterLine), inheriting the
// console and the environment, in `folder` (empty: the working directory),
// and waits for it to end. `commandLine` is the command that line carries,
// as the output observer is told of it. Returns the exit code, or -1 when
// nothing could be started.
int RunCommand(const std::string& interpreter, const std::string& interpreterLine, const std::string& commandLine,
               const std::string& folder = {});

// Sets a variable in the environment that later commands inherit.
bool SetEnvironmentValue(const std::string& name, const std::string& value);

// A variable of the process's environment; nullopt when it is not set.
std::optional<std::string> GetEnvironmentValue(const std::string& name);

// The system folder (GetSystemDirectory), where the system's own programs
// are: "C:\Windows\system32".
std::string SystemFolder();

// The command line's arguments after the program's name, in UTF-8: on
// Windows the wide command line, split by the C runtime as ever (quoting
// unchanged); elsewhere `argv` as it is.
std::vector<std::string> Arguments(int argc, char** argv);

// Takes the process's own defences, before anything else runs: system DLLs
// load from the system folder only, the search path never holds the
// working directory first, and redirections (junctions, links) that a
// standard user made are not followed where the system can refuse them.
// Each is skipped where the system lacks it.
void HardenProcess();

// Sees every text that WriteText writes and every command that RunCommand
// ran, in call order (the run's log). One at a time; nullptr: none.
class OutputObserver {
 public:
  virtual ~OutputObserver() = default;
  virtual void Text(std::string_view bytes, unsigned codePage) = 0;
  virtual void CommandEnded(const std::string& commandLine, int exitCode) = 0;
};
void SetOutputObserver(OutputObserver* observer);

// Text of `codePage` as UTF-8 (bytes that do not convert become U+FFFD);
// kCodePageOwnText as it is.
std::string ToUtf8(std::string_view bytes, unsigned codePage);

// Starts the program at `path` (a full path, never searched for) with the
// arguments, inheriting the console and the standard handles, and waits for
// it to end. Its exit code, or -1 when it could not be started.
int RunProgram(const std::string& path, const std::string& arguments);

// ---- Log file ------------------------------------------------------------

// Opens (or creates) the log for appending, shared for reading and writing
// with other processes that append to it too. Replaces an open log. Never
// through a link: a link at its name, or a folder on its way that is a link
// whose owner is not Administrators, SYSTEM or TrustedInstaller, fails it
// (FileCause::kLink).
FileStatus OpenLog(const std::string& path);
// Appends the bytes at the end of the log in one write. False when no log
// is open or the write failed.
bool AppendLog(std::string_view bytes);
void CloseLog();

// ---- Machine -------------------------------------------------------------

// Whether standard input and standard output are both consoles: a person
// sits at the run and can answer a question.
bool IsInteractive();

// One line read from standard input, without its line end (UTF-8); nullopt
// at the end of input.
std::optional<std::string> ReadInputLine();

// The language of the user's interface (GetUserDefaultUILanguage): a LANGID,
// whose low 10 bits are the primary language.
constexpr unsigned kPrimaryLanguageChinese = 0x04;
unsigned UserInterfaceLanguage();

// Whether Windows is 64-bit: this program is, or it runs emulated
// (IsWow64Process2 where the system has it, else IsWow64Process). A 32-bit
// program on any 64-bit Windows says true, ARM64 included, where
// GetNativeSystemInfo tells it "x86" on Windows 10.
bool IsWindows64();

// Image names ("UV4.exe") of the processes running now (a Toolhelp
// snapshot). Empty when they cannot be listed.
std::vector<std::string> ListProcessNames();

unsigned long CurrentProcessId();

// The local date and time as "2026-12-14 18:03:59".
std::string LocalTimeText();

// Milliseconds from some fixed moment, never going back.
std::uint64_t MonotonicMilliseconds();
void SleepMilliseconds(unsigned milliseconds);

// ---- Registry (read only) ------------------------------------------------

struct RegistryKey;  // opaque; one per open key
using RegKey = RegistryKey*;

// The longest registry name and value read: 259 UTF-16 units and a NUL.
constexpr std::size_t kRegTextSize = 260;
// A buffer for such a text in UTF-8: three bytes for each unit.
constexpr std::size_t kRegTextBytes = kRegTextSize * 3;

// The registry trees a key is read from.
enum class RegistryTree {
  kMachine,    // HKEY_LOCAL_MACHINE in the 64-bit view (KEY_WOW64_64KEY)
  kMachine32,  // HKEY_LOCAL_MACHINE in the 32-bit view (KEY_WOW64_32KEY), where
               // 32-bit programs write SOFTWARE
  kUser,       // HKEY_CURRENT_USER: the account the run runs as
};

// Opens <tree>\<path> for reading (RegOpenKeyExW, KEY_READ with the tree's
// view flag). Result 0: *key is open.
long OpenKey(RegistryTree tree, const std::string& path, RegKey* key);

// Opens a subkey of an open key in the same view (RegOpenKeyExW). Result 0:
// *key is open.
long OpenSubKey(RegKey parent, const char* name, RegKey* key);

// Names the subkey at `index` (RegEnumKeyW) into `name`, UTF-8 and
// NUL-terminated, `size` bytes at most (kRegTextBytes holds any). Result 0:
// found; anything else ends a walk.
long EnumSubKey(RegKey key, unsigned long index, char* name, unsigned long size);

// Reads a text value as UTF-8 (RegQueryValueExW, no type asked), when it
// holds kRegTextSize UTF-16 units at most, its NUL included. In: *size is
// the buffer's size (kRegTextBytes holds any). Result 0: the text is in
// `data` and *size holds its byte count (its NUL included; 0 for a value
// that holds no data at all). Missing or too big: non-zero, nothing usable
// in `data`.
long QueryValue(RegKey key, const char* valueName, unsigned char* data, unsigned long* size);

void CloseKey(RegKey key);

// A REG_SZ value read through the wide API (RegQueryValueExW), as text of
// `codePage`; nullopt when it is missing or no text.
std::optional<std::string> ReadStringValue(RegKey key, const char* valueName, unsigned codePage);

// ---- Registry writes: the run's own uninstall entry, nothing else ---------

// Creates <tree>\<path>, or opens it when it exists, for reading and
// writing (RegCreateKeyExW with the tree's view flag). Result 0: *key is
// open; *created tells whether it was made now.
long CreateKey(RegistryTree tree, const std::string& path, RegKey* key, bool* created);

// Sets a REG_SZ value, written through the wide API (RegSetValueExW) from
// text of `codePage`.
long SetStringValue(RegKey key, const char* valueName, std::string_view text, unsigned codePage);

// Sets a REG_MULTI_SZ value from UTF-8 texts (none of them empty).
long SetMultiStringValue(RegKey key, const char* valueName, const std::vector<std::string>& texts);

// A REG_MULTI_SZ value as UTF-8 texts; nullopt when it is missing or of
// another type.
std::optional<std::vector<std::string>> ReadMultiStringValue(RegKey key, const char* valueName);

// Sets a REG_DWORD value.
long SetDwordValue(RegKey key, const char* valueName, std::uint32_t value);

// Deletes the key <tree>\<path> with its values; it must have no subkeys
// (RegDeleteKeyExA with the tree's view flag).
long DeleteKey(RegistryTree tree, const std::string& path);

// ---- Files (UTF-8 paths) ---------------------------------------------------

// Paths this long or longer reach the wide file calls as "\\?\" forms of
// their full, normalised path, which Windows takes up to 32767 characters.
constexpr std::size_t kMaxPath = 260;

enum class ReadResult { kRead, kMissing, kFailed };

// Reads the whole file as bytes, without denying others read or write
// access. kMissing: no such file or folder; kFailed: it exists but could not
// be opened or read whole, and `failure` (when given) says why (a folder in
// its place: access denied, as Windows says).
ReadResult ReadWholeFile(const std::string& path, std::string* bytes, FileStatus* failure = nullptr);

// Creates the file new and writes the bytes, flushed to the disk. Whatever
// stands at the name (a file, a folder, a link) makes it fail: nothing is
// ever written through a link. Fails when any step failed; the file may
// then exist with part of the bytes.
FileStatus WriteWholeFile(const std::string& path, std::string_view bytes);

// Sixteen random hexadecimal digits, for the names of a run's own files.
std::string RandomName();

// Moves `from` over `to` in one step, replacing an existing `to`
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
// rename on POSIX). Both must lie in the same folder.
FileStatus ReplaceFileWith(const std::string& from, const std::string& to);

// Deletes the file through a handle of its own, opened without following a
// link: a link at the name is deleted itself, never what it leads to. Fails
// when it is still there or never was.
FileStatus RemoveFile(const std::string& path);

// The names of the files (not folders) in a folder, and when `folders` is
// given the names of the folders in it (without "." and ".."). False when
// the folder cannot be listed.
bool ListFiles(const std::string& folder, std::vector<std::string>* names,
               std::vector<std::string>* folders = nullptr);

// Creates a folder. Whatever stands at the name makes it fail.
FileStatus CreateFolder(const std::string& path);

// The absolute form of a path (GetFullPathNameW): relative to the working
// directory, "." and ".." resolved. The path as given when that fails.
std::string FullPath(const std::string& path);

// The letters of the fixed drives ("CD"), in order: the drives that
// GetLogicalDrives reports, each asked for its type once. Never a network,
// removable or optical drive, so nothing waits on a disconnected share or
// wakes a card reader.
std::string FixedDriveLetters();

// Whether the path names an existing folder.
bool IsFolder(const std::string& path);

// Whether the path names an existing file (not a folder).
bool IsFile(const std::string& path);

// What stands at the path, as far as redirections go.
enum class LinkKind {
  kNone,          // no reparse point (or nothing at all)
  kLink,          // a symbolic link or a junction: it points elsewhere
  kOtherReparse,  // another reparse point: a cloud placeholder, a deduplicated file
};
LinkKind LinkKindOf(const std::string& path);

// Whether another process holds the file open so that it cannot be opened
// here for writing (forWriting) or for reading: a sharing violation. False
// for every other outcome: opened (and closed again at once), missing, no
// rights, read-only.
bool IsHeldOpen(const std::string& path, bool forWriting);

// Deletes an empty folder (RemoveDirectoryW). False when it is still there.
bool RemoveFolder(const std::string& path);

// Marks a file or an empty folder for deletion at the next restart
// (MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT; administrators only).
bool DeleteAtRestart(const std::string& path);

// Clears the file's read-only attribute. False when it could not.
bool ClearReadOnly(const std::string& path);

// ---- Files read and written in pieces --------------------------------------
//
// A file of any size passes through a buffer of the caller's: nothing here
// holds a file's bytes.

struct OpenFile;  // opaque; one per open file
using FileHandle = OpenFile*;

// Opens the file to read it in pieces, where ReadWholeFile would (relative
// to a held folder, never through a link at its name); *size gets its
// size. With `othersMayWrite` false it is shared for reading only: while it
// is open nobody can write, rename or delete it, and one that another
// program has open for writing fails it (FileCause::kHeld).
ReadResult OpenToRead(const std::string& path, bool othersMayWrite, FileHandle* file, std::uint64_t* size,
                      FileStatus* failure = nullptr);

// Creates the file new to write it in pieces, as WriteWholeFile does:
// whatever stands at the name makes it fail.
FileStatus CreateToWrite(const std::string& path, FileHandle* file);

// The file's size now; 0 when it cannot tell.
std::uint64_t FileSize(FileHandle file);

// Reads up to `size` bytes at `offset` into `buffer`; *got tells how many
// (fewer only at the end of the file).
FileStatus ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t* got);

// Writes the bytes after what Append wrote before through this handle.
FileStatus Append(FileHandle file, std::string_view bytes);
// Writes the bytes over those at `offset`, which lie within what was written.
FileStatus WriteAt(FileHandle file, std::uint64_t offset, std::string_view bytes);

// Flushes what was written through the handle to the disk.
FileStatus Flush(FileHandle file);
// Starts flushing the file to the disk beside the caller's work (on
// Windows, in a thread of its own), so that the next file is written
// meanwhile: a disk takes a flush while the processor fills the next
// file's pages. The handle stays open until Flushed. Writing on through it
// is allowed (a big file starts its way to the disk as it is written);
// Windows may then make a write wait for the flush.
void FlushBeside(FileHandle file);
// Waits until the file's flush has ended: whether it failed.
FileStatus Flushed(FileHandle file);
// Closes the handle; nullptr is none.
void CloseFile(FileHandle file);

// Closes the handle when it ends.
class FileCloser {
 public:
  explicit FileCloser(FileHandle file = nullptr) : file_(file) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() { CloseFile(file_); }
  FileHandle get() const { return file_; }
  FileHandle* put() { return &file_; }

 private:
  FileHandle file_;
};

// ---- Held folders ----------------------------------------------------------

struct HeldFolder;  // opaque; one per folder held
using FolderHold = HeldFolder*;

enum class HoldResult {
  kHeld,     // *hold holds the folder until ReleaseFolder
  kMissing,  // no folder stands at the path: *hold holds it absent until ReleaseFolder
  kLink,     // a link (or another reparse point) that is not taken
  kFailed,   // it could not be opened: `failure` says why
};

// Opens the folder at `path` once and holds it, shared for reading and
// writing but not for deleting: while it is held, nobody can rename, move
// or delete it, nor put a link in its place. A folder that is a link, or
// another reparse point, gives kLink, unless `ownedLinkTaken` and the
// link's owner is Administrators, SYSTEM or TrustedInstaller (an
// administrator's link to a folder moved elsewhere): then the link and the
// folder it leads to are held. A folder in a held one is opened relative to
// it (and is never an administrator's link). While it is held, ReadWholeFile,
// WriteWholeFile, ReplaceFileWith (both names in it), RemoveFile,
// RemoveStaleLock, ClearReadOnly and TakeLock of a file directly in it, by
// the path given here, open that file relative to the held folder, never
// through a link at the file's own name (FileCause::kLink). A folder held
// absent stays absent: no file in it is found or made, and ListFiles finds
// no folder, whatever is put at its name meanwhile.
HoldResult HoldFolder(const std::string& path, bool ownedLinkTaken, FolderHold* hold, FileStatus* failure = nullptr);
void ReleaseFolder(FolderHold hold);

// The folders a scope holds, let go of when it ends.
class HeldFolders {
 public:
  HeldFolders() = default;
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders() {
    for (auto it = holds_.rbegin(); it != holds_.rend(); ++it) ReleaseFolder(*it);
  }
  HoldResult Hold(const std::string& path, bool ownedLinkTaken, FileStatus* failure = nullptr) {
    FolderHold hold = nullptr;
    const HoldResult result = HoldFolder(path, ownedLinkTaken, &hold, failure);
    if (hold != nullptr) holds_.push_back(hold);
    return result;
  }

 private:
  std::vector<FolderHold> holds_;
};

// ---- A run that changes nothing ---------------------------------------------

// While on, every call of this seam that would change the machine fails
// and changes nothing: a file or folder made, written, moved, deleted or
// marked (kAccessDenied, Windows error 5), a registry key or value written
// or deleted (5), a lock taken (LockResult::kFailed), a command or program
// started (-1). What the run reads, the console, the process's own
// environment and the log that /log= asked for stay open.
void RefuseChanges(bool on);
bool ChangesRefused();

// ---- The program's own image ---------------------------------------------

// The running program's file (GetModuleFileNameW).
std::string ProgramPath();

// Opens the running program's file once, allowing others to read it only:
// while the run lives, nobody can write, rename or delete it. False when it
// could not be opened. Holding it again changes nothing.
bool HoldOwnFile();

// The program's file as HoldOwnFile opened it, to read in pieces (ReadAt);
// nullptr when it is not held.
FileHandle OwnFile();

// Lets go of the program's file (before the program renames it itself).
void ReleaseOwnFile();

// The running program's image as the loader mapped it (SizeOfImage bytes
// from where it lies), and the address it lies at.
std::string_view OwnImage();
std::uint64_t OwnImageBase();

// ---- Lock files ------------------------------------------------------------

struct LockFile;  // opaque; one per lock held
using LockHandle = LockFile*;

enum class LockResult {
  kTaken,  // *lock holds the file until ReleaseLock, which deletes it
  kHeld,   // the file exists: another process holds it, or one left it behind
  kFailed, // any other error: no rights, no such folder
};

// Creates the file and keeps it open, shared with nobody and deleted when
// closed (CREATE_NEW, share mode 0, FILE_FLAG_DELETE_ON_CLOSE), so that a
// process that dies holding it leaves nothing behind.
LockResult TakeLock(const std::string& path, LockHandle* lock);
void ReleaseLock(LockHandle lock);

// Deletes a lock file that a run left behind (one that died with its file
// system): through a handle that shares it with nobody, opened without
// following a link, and only when it is an empty file of one name (a run's
// lock holds no byte). Fails, leaving it there, when it is held (a live run
// has it: FileCause::kHeld), a link (kLink), or anything else.
FileStatus RemoveStaleLock(const std::string& path);

}  // namespace platform
