// The platform seam on Windows: one Win32 or C runtime call per operation,
// no decisions. Proven only by the end-to-end tests under Wine.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

HKEY ToHkey(RegKey key) { return reinterpret_cast<HKEY>(key); }
RegKey FromHkey(HKEY key) { return reinterpret_cast<RegKey>(key); }

bool IsNotThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Closes the handle when the scope ends, whatever path leaves it.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

}  // namespace

unsigned GetOutputCodePage() { return GetConsoleOutputCP(); }

bool SetOutputCodePage(unsigned codePage) { return SetConsoleOutputCP(codePage) != 0; }

void WriteOutput(std::string_view bytes) {
  // fwrite rather than printf("%s"): a NUL byte in a script line must not
  // cut the line short. Same stream, same text mode, same buffering.
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int RunCommand(const std::string& commandLine) {
  // The child writes straight to the inherited handle; what we buffered
  // must be out first or a redirected transcript comes out of order.
  std::fflush(stdout);
  return std::system(commandLine.c_str());
}

unsigned GetNativeArchitecture() {
  SYSTEM_INFO info{};
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture;
}

long OpenMachineKey(const std::string& path, RegKey* key) {
  HKEY opened = nullptr;
  const LONG result =
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened);
  *key = result == ERROR_SUCCESS ? FromHkey(opened) : nullptr;
  return result;
}

long OpenSubKey(RegKey parent, const char* name, RegKey* key) {
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyA(ToHkey(parent), name, &opened);
  *key = result == ERROR_SUCCESS ? FromHkey(opened) : nullptr;
  return result;
}

long EnumSubKey(RegKey key, unsigned long index, char* name, unsigned long size) {
  return RegEnumKeyA(ToHkey(key), index, name, size);
}

long QueryValue(RegKey key, const char* valueName, unsigned char* data, unsigned long* size) {
  DWORD byteCount = *size;
  const LONG result = RegQueryValueExA(ToHkey(key), valueName, nullptr, nullptr, data, &byteCount);
  *size = byteCount;
  return result;
}

void CloseKey(RegKey key) { RegCloseKey(ToHkey(key)); }

ReadResult ReadWholeFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return IsNotThere(GetLastError()) ? ReadResult::kMissing : ReadResult::kFailed;
  }
  HandleCloser closer{file};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7fffffff) return ReadResult::kFailed;
  bytes->resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes->size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(bytes->size() - done);
    if (!::ReadFile(file, bytes->data() + done, want, &got, nullptr)) return ReadResult::kFailed;
    if (got == 0) break;  // the file shrank while we read it
    done += got;
  }
  // A file that grew or shrank under us was not read whole.
  DWORD extra = 0;
  char probe = 0;
  if (done != bytes->size() || !::ReadFile(file, &probe, 1, &extra, nullptr) || extra != 0) {
    return ReadResult::kFailed;
  }
  return ReadResult::kRead;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  HandleCloser closer{file};
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(bytes.size() - done);
    if (!::WriteFile(file, bytes.data() + done, want, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return FlushFileBuffers(file) != 0;
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
         0;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

}  // namespace platform
