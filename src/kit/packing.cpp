#include "kit/packing.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "kit/program_file.h"
#include "kit/sha256.h"
#include "toolsini/tools_ini.h"

namespace kit {

std::optional<PackFailure> WriteProgramAndKit(std::string_view program, const Kit& kit, platform::FileHandle out,
                                              KitToc* toc, bool refuseSetups) {
  const std::optional<std::size_t> field = ChecksumFieldOf(program);
  PeChecksum checksum(field.value_or(SIZE_MAX));
  std::uint64_t written = 0;
  platform::FileStatus status;
  std::uint64_t flushedAt = 0;
  const auto put = [&](std::string_view bytes) {
    checksum.Add(bytes);
    status = platform::Append(out, bytes);
    written += bytes.size();
    if (written - flushedAt >= kFlushEvery) {
      platform::FlushBeside(out);
      flushedAt = written;
    }
    return status.ok();
  };
  const auto writeFailed = [&] { return PackFailure{PackFailure::Step::kWrite, status, {}}; };

  std::vector<const DriverFile*> files;
  for (const DriverFile& file : kit.files) files.push_back(&file);
  std::sort(files.begin(), files.end(), [](const DriverFile* a, const DriverFile* b) { return a->name < b->name; });
  *toc = KitToc{};
  toc->script = {"", kit.script.size(), Sha256Hex(kit.script)};
  if (!put(program)) return writeFailed();
  const std::uint64_t kitStart = written;
  if (!put(kit.script)) return writeFailed();
  for (const DriverFile* file : files) {
    TocStartFinder setup;
    bool isSetup = false;
    const bool read = ReadDriverFile(*file, [&](std::string_view piece) {
      isSetup = refuseSetups && setup.Add(piece);
      return !isSetup && put(piece);
    });
    if (isSetup) return PackFailure{PackFailure::Step::kSetup, {}, file->name};
    if (!read) return status.ok() ? PackFailure{PackFailure::Step::kKit, {}, file->name} : writeFailed();
    toc->files.push_back({file->name, file->size, Sha256Of(*file)});
  }
  const std::string tocText = FormatToc(*toc);
  const std::uint64_t tocAt = written;
  if (!put(tocText) || !put(std::string(PaddingAfter(written), '\0')) ||
      !put(FormatTrailer({kitStart, tocAt, tocText.size()}))) {
    return writeFailed();
  }
  if (field) {
    const std::uint32_t value = checksum.Value();
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    status = platform::WriteAt(out, *field, std::string_view(bytes, 4));
    if (!status) return writeFailed();
  }
  return std::nullopt;
}

std::optional<PackFailure> WritePackedProgram(const std::string& image, const Kit& kit, const std::string& output,
                                              KitToc* toc, bool refuseSetups) {
  // As TOOLS.INI is replaced: the path holds the old file or the whole kit.
  const std::string fresh = toolsini::FreshNameBeside(output);
  std::optional<PackFailure> failed;
  {
    platform::FileCloser out;
    if (const platform::FileStatus created = platform::CreateToWrite(fresh, out.put()); !created) {
      return PackFailure{PackFailure::Step::kWrite, created, {}};
    }
    failed = WriteProgramAndKit(WithoutKit(image), kit, out.get(), toc, refuseSetups);
    if (!failed) {
      platform::FileStatus flushed = platform::Flushed(out.get());
      if (flushed) flushed = platform::Flush(out.get());
      if (!flushed) failed = PackFailure{PackFailure::Step::kWrite, flushed, {}};
    }
  }
  if (!failed) {
    if (const platform::FileStatus moved = platform::ReplaceFileWith(fresh, output); !moved) {
      failed = PackFailure{PackFailure::Step::kMove, moved, {}};
    }
  }
  if (failed) std::ignore = platform::RemoveFile(fresh);
  return failed;
}

}  // namespace kit
