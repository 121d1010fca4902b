// A stand-in for another program that runs beside LinkSetup in an
// end-to-end case: copied under the name of Keil uVision (UV4.exe) it is a
// running uVision; given a file, it holds that file open so that nobody
// may write, replace or delete it, as uVision or a virus scanner does.
//   stand_in.exe READY_FILE [HELD_FILE]
// It writes READY_FILE once it is in place, then sleeps until it is killed
// (at most five minutes).
//   stand_in.exe [/d] /c COMMAND...
// Put at the system folder's cmd.exe, it is a command interpreter that runs nothing and says
// 0, as one that was replaced or one that fails quietly does. With STAND_IN_MARK=FILE in its environment, each
// command it is given first leaves FILE behind: proof that it ran. With
// STAND_IN_ARGUMENTS=FILE, each start appends its arguments to FILE, one a
// line (CR LF), and an empty line after them: what it was started with.
//   stand_in.exe /uilang
// Prints the user's interface language (GetUserDefaultUILanguage) as four
// hexadecimal digits: what a kit's Language=auto follows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void RecordArguments(int argc, char** argv) {
  char record[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("STAND_IN_ARGUMENTS", record, sizeof(record));
  if (length == 0 || length >= sizeof(record)) return;
  HANDLE file = CreateFileA(record, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string lines;
  for (int i = 1; i < argc; ++i) lines.append(argv[i]).append("\r\n");
  lines.append("\r\n");
  DWORD written = 0;
  WriteFile(file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (lstrcmpiA(argv[1], "/uilang") == 0) {
    std::printf("%04x\n", static_cast<unsigned>(GetUserDefaultUILanguage()));
    return 0;
  }
  // cmd.exe takes its switches before /c.
  const int c = argc > 2 && lstrcmpiA(argv[1], "/d") == 0 ? 2 : 1;
  if (lstrcmpiA(argv[c], "/c") == 0) {
    RecordArguments(argc, argv);
    char mark[MAX_PATH] = {};
    const DWORD markLength = GetEnvironmentVariableA("STAND_IN_MARK", mark, sizeof(mark));
    if (markLength > 0 && markLength < sizeof(mark)) {
      CloseHandle(CreateFileA(mark, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    return 0;
  }
  if (argc > 2) {
    HANDLE held = CreateFileA(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 3;
  }
  HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(ready);
  Sleep(300000);
  return 0;
}
