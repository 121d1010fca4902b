#include "kit/packing.h"

#include <tuple>
#include <vector>

#include "kit/program_file.h"
#include "toolsini/tools_ini.h"

namespace kit {
namespace {

// The header checksum of the file at `path` worked out anew (the resource
// update keeps the old one), so that signing and then removing the
// signature gives back this file byte for byte. Its four bytes are written
// in place: the file is the new one beside the output, not yet moved there.
platform::FileStatus WriteChecksum(const std::string& path) {
  std::string bytes;
  platform::FileStatus failure;
  if (platform::ReadWholeFile(path, &bytes, &failure) != platform::ReadResult::kRead) {
    return failure.ok() ? platform::FileStatus{platform::FileCause::kOther, 0} : failure;
  }
  const std::optional<ChecksumField> checksum = ChecksumOf(bytes);
  if (!checksum) return {};
  const char field[4] = {static_cast<char>(checksum->value), static_cast<char>(checksum->value >> 8),
                         static_cast<char>(checksum->value >> 16), static_cast<char>(checksum->value >> 24)};
  if (std::string_view(bytes).substr(checksum->offset, 4) == std::string_view(field, 4)) return {};
  return platform::OverwriteBytes(path, checksum->offset, std::string_view(field, 4));
}

}  // namespace

std::optional<PackFailure> WritePackedProgram(const std::string& image, const Kit& kit, const std::string& output,
                                              KitToc* toc) {
  std::vector<KitFileBytes> files = kit.files;
  *toc = MakeToc(kit.script, &files);
  std::vector<platform::DataResource> resources = {{kTocResource, FormatToc(*toc)}, {kScriptResource, kit.script}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    resources.push_back({kFirstFileResource + static_cast<unsigned>(i), std::move(files[i].bytes)});
  }
  // As TOOLS.INI is replaced: the path holds the old file or the whole kit.
  const std::string fresh = toolsini::FreshNameBeside(output);
  std::optional<PackFailure> failed;
  if (const platform::FileStatus written = platform::WriteWholeFile(fresh, image); !written) {
    failed = PackFailure{PackFailure::Step::kWrite, written};
  } else if (!platform::ReplaceDataResources(fresh, resources)) {
    failed = PackFailure{PackFailure::Step::kResources, {}};
  } else if (const platform::FileStatus summed = WriteChecksum(fresh); !summed) {
    failed = PackFailure{PackFailure::Step::kWrite, summed};
  } else if (const platform::FileStatus moved = platform::ReplaceFileWith(fresh, output); !moved) {
    failed = PackFailure{PackFailure::Step::kMove, moved};
  }
  if (failed) std::ignore = platform::RemoveFile(fresh);
  return failed;
}

}  // namespace kit
