// A peer for the whole-process benchmark under Wine: makes the same entries
// in TOOLS.INI's [C51] section as a link section of 200 lines, through
// Windows' own profile API, one WritePrivateProfileStringA per entry.
//   profile_peer.exe TOOLS.INI-PATH [COUNT]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int count = argc > 2 ? std::atoi(argv[2]) : 200;
  for (int n = 0; n < count; ++n) {
    char key[32];
    char value[128];
    std::snprintf(key, sizeof key, "TDRV%d", 10 + n);
    std::snprintf(value, sizeof value, "BIN\\ZAN%03d.DLL (\"Zantor adapter %d\") #ZAN%03d", n, n, n);
    if (!WritePrivateProfileStringA("C51", key, value, argv[1])) return 1;
  }
  return 0;
}
