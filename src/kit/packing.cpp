#include "kit/packing.h"

#include <tuple>
#include <vector>

#include "kit/program_file.h"
#include "toolsini/tools_ini.h"

namespace kit {
namespace {

// The header checksum of the file at `path` worked out anew (the resource
// update keeps the old one), so that signing and then removing the
// signature gives back this file byte for byte.
platform::FileStatus WriteChecksum(const std::string& path) {
  std::string bytes;
  platform::FileStatus failure;
  if (platform::ReadWholeFile(path, &bytes, &failure) != platform::ReadResult::kRead) {
    return failure.ok() ? platform::FileStatus{platform::FileCause::kOther, 0} : failure;
  }
  const std::string summed = WithChecksum(bytes);
  if (summed == bytes) return {};
  return toolsini::WriteInPlace(path, summed);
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
