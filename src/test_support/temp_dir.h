// A throwaway folder that is also the working directory while it lives, as
// LinkSetup's own files are relative to the working directory.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testing_support {

class TempWorkDir {
 public:
  TempWorkDir();
  ~TempWorkDir();
  TempWorkDir(const TempWorkDir&) = delete;
  TempWorkDir& operator=(const TempWorkDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // `relative` below the folder, as a string with '/' separators.
  std::string operator/(std::string_view relative) const;
  // The same with '\\' separators, as a Windows path (and /keil=) reads:
  // the substitute platform reaches the same native file.
  std::string Windows(std::string_view relative) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

std::string ReadBytes(const std::filesystem::path& path);
// Each file of the folder (not below it) by name, with its bytes.
using Files = std::map<std::string, std::string>;
Files ReadFiles(const std::filesystem::path& folder);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace testing_support
