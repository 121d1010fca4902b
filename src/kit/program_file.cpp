#include "kit/program_file.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace kit {
namespace {

constexpr std::uint32_t kSectionWritable = 0x80000000;  // IMAGE_SCN_MEM_WRITE
constexpr std::uint16_t kRelocHighLow = 3;               // IMAGE_REL_BASED_HIGHLOW
constexpr std::uint16_t kRelocDir64 = 10;                // IMAGE_REL_BASED_DIR64

std::uint64_t ReadLe(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void WriteLe(std::string& bytes, std::size_t at, int size, std::uint64_t value) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

struct Section {
  std::string_view name;  // up to 8 bytes, NULs dropped
  std::uint32_t address;  // RVA
  std::uint32_t size;     // bytes that come from the file
  std::uint32_t fileOffset;
  std::uint32_t rawSize;  // SizeOfRawData
  bool writable;
};

// An RVA range of a data directory.
struct Range {
  std::uint64_t address = 0;
  std::uint64_t size = 0;
};

// The parts of a program file's headers that the comparison needs.
struct Layout {
  std::size_t imageBaseAt = 0;
  int imageBaseSize = 0;
  std::uint32_t headersSize = 0;
  std::size_t tableEnd = 0;      // where the section table ends: every header lies before
  Range imports;                 // the import directory
  Range importAddresses;         // its address table, which the loader fills in
  Range resources;               // the resource directory
  Range relocations;
  std::size_t securityAt = 0;  // where the security directory entry stands; 0: none
  std::vector<Section> sections;
};

bool Fits(std::string_view bytes, std::size_t at, std::size_t size) { return at <= bytes.size() && size <= bytes.size() - at; }

// Data directory `index`, when the optional header holds it.
Range Directory(std::string_view bytes, std::size_t directories, std::size_t count, std::size_t end, std::size_t index) {
  const std::size_t at = directories + index * 8;
  if (count <= index || at + 8 > end) return {};
  return {ReadLe(bytes, at, 4), ReadLe(bytes, at + 4, 4)};
}

// Reads the headers of a program file, or of the image the loader mapped
// (`mapped`: sections are found at their addresses, not their file
// offsets). Every offset and size is checked against `bytes` before it is
// used; nothing is allocated from a size the bytes give.
bool ReadLayout(std::string_view bytes, Layout* layout, bool mapped = false,
                std::optional<std::uint64_t> wholeSize = std::nullopt) {
  if (!Fits(bytes, 0, 0x40) || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  const std::size_t pe = ReadLe(bytes, 0x3c, 4);
  if (!Fits(bytes, pe, 24) || bytes.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
  const std::size_t sectionCount = ReadLe(bytes, pe + 6, 2);
  const std::size_t optionalSize = ReadLe(bytes, pe + 20, 2);
  const std::size_t optional = pe + 24;
  if (!Fits(bytes, optional, optionalSize) || optionalSize < 2) return false;
  const auto magic = ReadLe(bytes, optional, 2);
  const bool plus = magic == 0x20b;
  if (!plus && magic != 0x10b) return false;
  const std::size_t directories = optional + (plus ? 112 : 96);
  const std::size_t end = optional + optionalSize;
  if (directories > end) return false;
  layout->imageBaseAt = optional + (plus ? 24 : 28);
  layout->imageBaseSize = plus ? 8 : 4;
  layout->headersSize = static_cast<std::uint32_t>(ReadLe(bytes, optional + 60, 4));
  const std::size_t directoryCount = ReadLe(bytes, directories - 4, 4);
  constexpr std::size_t kImports = 1;
  constexpr std::size_t kResources = 2;
  constexpr std::size_t kSecurity = 4;
  constexpr std::size_t kBaseRelocations = 5;
  constexpr std::size_t kImportAddresses = 12;
  if (directoryCount > kSecurity && directories + kSecurity * 8 + 8 <= end) {
    layout->securityAt = directories + kSecurity * 8;
  }
  layout->imports = Directory(bytes, directories, directoryCount, end, kImports);
  layout->resources = Directory(bytes, directories, directoryCount, end, kResources);
  layout->relocations = Directory(bytes, directories, directoryCount, end, kBaseRelocations);
  layout->importAddresses = Directory(bytes, directories, directoryCount, end, kImportAddresses);
  const std::size_t table = end;
  if (!Fits(bytes, table, sectionCount * 40)) return false;
  layout->tableEnd = table + sectionCount * 40;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = table + i * 40;
    const auto virtualSize = static_cast<std::uint32_t>(ReadLe(bytes, at + 8, 4));
    const auto rawSize = static_cast<std::uint32_t>(ReadLe(bytes, at + 16, 4));
    std::string_view name = bytes.substr(at, 8);
    name = name.substr(0, name.find('\0'));
    Section section{name,
                    static_cast<std::uint32_t>(ReadLe(bytes, at + 12, 4)),
                    virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize,
                    static_cast<std::uint32_t>(ReadLe(bytes, at + 20, 4)),
                    rawSize,
                    (ReadLe(bytes, at + 36, 4) & kSectionWritable) != 0};
    const std::uint64_t from = mapped ? section.address : section.fileOffset;
    const std::uint64_t whole = wholeSize.value_or(bytes.size());
    if (section.size != 0 && (from > whole || section.size > whole - from)) return false;
    layout->sections.push_back(section);
  }
  return Fits(bytes, 0, layout->headersSize);
}

// The section and the offset within it that an RVA falls in; nullptr when
// none holds it.
const Section* SectionAt(const Layout& layout, std::uint64_t address, std::size_t* offset) {
  for (const Section& section : layout.sections) {
    if (address >= section.address && address < std::uint64_t{section.address} + section.size) {
      *offset = static_cast<std::size_t>(address - section.address);
      return &section;
    }
  }
  return nullptr;
}

// Whether a section is compared although the program may write to it: its
// resources (a one-file kit's payload), its constructor table and its
// thread-local template, which nothing writes once loaded, and the section
// that holds the import directory, all of it but the address table.
bool Compared(const Section& section, const Layout& layout) {
  if (!section.writable) return true;
  for (const std::string_view name : {".rsrc", ".CRT", ".tls"}) {
    if (section.name == name) return true;
  }
  const std::uint64_t imports = layout.imports.address;
  return layout.imports.size != 0 && imports >= section.address && imports < std::uint64_t{section.address} + section.size;
}

// Blanks the import address table where it lies in `bytes`, the section at
// `address`: the loader writes the addresses it resolved there.
void BlankImportAddresses(std::string& bytes, std::uint32_t address, const Range& table) {
  const std::uint64_t from = std::max<std::uint64_t>(table.address, address);
  const std::uint64_t to = std::min<std::uint64_t>(table.address + table.size, std::uint64_t{address} + bytes.size());
  for (std::uint64_t at = from; at < to; ++at) bytes[static_cast<std::size_t>(at - address)] = '\0';
}

// The end of the headers and of the last section's raw data in the file: a
// certificate table can only stand after it.
std::uint64_t EndOfSections(const Layout& layout) {
  std::uint64_t end = std::max<std::uint64_t>(layout.headersSize, layout.tableEnd);
  for (const Section& section : layout.sections) {
    if (section.rawSize != 0) end = std::max<std::uint64_t>(end, std::uint64_t{section.fileOffset} + section.rawSize);
  }
  return end;
}

}  // namespace

std::optional<ChecksumField> ChecksumOf(std::string_view file) {
  Layout layout;
  if (!ReadLayout(file, &layout)) return std::nullopt;
  // The field stands 64 bytes into the optional header, which ImageBase
  // (at 24 or 28) tells.
  const std::size_t field = layout.imageBaseAt - (layout.imageBaseSize == 8 ? 24 : 28) + 64;
  if (!Fits(file, field, 4)) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  std::uint64_t sum = 0;
  for (std::size_t at = 0; at < file.size(); at += 2) {
    // The field counts as zero.
    const bool inField = at >= field && at < field + 4;
    const std::uint32_t word = inField ? 0 : at + 1 < file.size() ? data[at] | std::uint32_t{data[at + 1]} << 8 : data[at];
    sum += word;
    sum = (sum & 0xffff) + (sum >> 16);
  }
  sum = (sum & 0xffff) + (sum >> 16);
  return ChecksumField{field, static_cast<std::uint32_t>((sum + file.size()) & 0xffffffff)};
}

PeChecksum::PeChecksum(std::size_t fieldOffset) : field_(fieldOffset) {}

void PeChecksum::Add(std::string_view piece) {
  const auto* data = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t left = piece.size();
  while (left > 0) {
    // Byte by byte at an odd offset and within the field, which counts as
    // zero; in whole words up to the field otherwise.
    const bool touchesField = total_ < field_ + 4 && total_ + 2 > field_;
    std::size_t words = total_ % 2 != 0 || touchesField ? 0 : left / 2;
    if (total_ < field_) words = std::min<std::uint64_t>(words, (field_ - total_) / 2);
    if (words == 0) {
      const bool inField = total_ >= field_ && total_ < field_ + 4;
      const std::uint32_t byte = inField ? 0 : *data;
      sum_ += total_ % 2 == 0 ? byte : byte << 8;
      ++data;
      --left;
      ++total_;
      continue;
    }
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < words; ++i) sum += data[2 * i] | std::uint32_t{data[2 * i + 1]} << 8;
    sum_ += sum;
    sum_ = (sum_ & 0xffffffff) + (sum_ >> 32);
    data += 2 * words;
    left -= 2 * words;
    total_ += 2 * words;
  }
}

std::uint32_t PeChecksum::Value() const {
  std::uint64_t sum = (sum_ & 0xffffffff) + (sum_ >> 32);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return static_cast<std::uint32_t>((sum + total_) & 0xffffffff);
}

std::optional<std::size_t> ChecksumFieldOf(std::string_view headers) {
  Layout layout;
  if (!ReadLayout(headers, &layout, false, UINT64_MAX)) return std::nullopt;
  const std::size_t field = layout.imageBaseAt - (layout.imageBaseSize == 8 ? 24 : 28) + 64;
  if (!Fits(headers, field, 4)) return std::nullopt;
  return field;
}

void ClearSignatureEntry(std::string* image) {
  Layout layout;
  if (ReadLayout(*image, &layout, false, UINT64_MAX) && layout.securityAt != 0) WriteLe(*image, layout.securityAt, 8, 0);
}

std::uint64_t SignatureStart(std::string_view headers, std::uint64_t fileSize) {
  Layout layout;
  if (!ReadLayout(headers, &layout, false, UINT64_MAX) || layout.securityAt == 0) return fileSize;
  const std::uint64_t offset = ReadLe(headers, layout.securityAt, 4);
  const std::uint64_t size = ReadLe(headers, layout.securityAt + 4, 4);
  if (offset == 0 || size > fileSize || offset > fileSize - size) return fileSize;
  return offset;
}

std::string WithChecksum(std::string file) {
  const std::optional<ChecksumField> checksum = ChecksumOf(file);
  if (checksum) WriteLe(file, checksum->offset, 4, checksum->value);
  return file;
}

std::string FileVersion::Text() const {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
         std::to_string(parts[3]);
}

std::optional<FileVersion> FileVersionOf(std::string_view file) {
  return FileVersionOf(
      [&](std::uint64_t offset, std::size_t size) {
        return offset >= file.size() ? std::string() : std::string(file.substr(static_cast<std::size_t>(offset), size));
      },
      file.size());
}

std::optional<FileVersion> FileVersionOf(const ReadBytes& read, std::uint64_t fileSize) {
  // The headers come first, within the first 64 KiB.
  const std::string headers = read(0, static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 0x10000)));
  Layout layout;
  if (!ReadLayout(headers, &layout, false, fileSize) || layout.resources.size == 0) return std::nullopt;
  // `size` bytes at an RVA, read from the file; empty when a section's raw
  // data does not hold them all.
  const auto at = [&](std::uint64_t address, std::size_t size) -> std::string {
    std::size_t offset = 0;
    const Section* section = SectionAt(layout, address, &offset);
    if (section == nullptr || offset > section->size || size > section->size - offset) return {};
    std::string bytes = read(std::uint64_t{section->fileOffset} + offset, size);
    return bytes.size() == size ? bytes : std::string();
  };
  const std::uint64_t root = layout.resources.address;
  constexpr std::uint32_t kSubdirectory = 0x80000000;
  constexpr std::uint32_t kVersionType = 16;  // RT_VERSION
  // The data offset of the entry that a directory at `offset` (from the
  // root) holds for `id` (any entry for nullopt); nullopt when none.
  const auto entry = [&](std::uint64_t offset, std::optional<std::uint32_t> id) -> std::optional<std::uint32_t> {
    const std::string header = at(root + offset, 16);
    if (header.empty()) return std::nullopt;
    const std::size_t count = ReadLe(header, 12, 2) + ReadLe(header, 14, 2);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string item = at(root + offset + 16 + i * 8, 8);
      if (item.empty()) return std::nullopt;
      const auto name = static_cast<std::uint32_t>(ReadLe(item, 0, 4));
      if (!id || ((name & kSubdirectory) == 0 && name == *id)) return static_cast<std::uint32_t>(ReadLe(item, 4, 4));
    }
    return std::nullopt;
  };
  // Type, then the first name, then the first language: three levels.
  std::optional<std::uint32_t> next = entry(0, kVersionType);
  for (int level = 0; level < 2 && next; ++level) {
    if ((*next & kSubdirectory) == 0) return std::nullopt;
    next = entry(*next & ~kSubdirectory, std::nullopt);
  }
  if (!next || (*next & kSubdirectory) != 0) return std::nullopt;
  const std::string data = at(root + *next, 8);
  if (data.empty()) return std::nullopt;
  // VS_VERSIONINFO: its lengths and type, L"VS_VERSION_INFO", padding to
  // four bytes, then VS_FIXEDFILEINFO.
  constexpr std::size_t kFixedAt = 40;
  constexpr std::size_t kFixedSize = 52;
  const std::string info = at(ReadLe(data, 0, 4), kFixedAt + kFixedSize);
  if (info.empty() || ReadLe(info, 0, 2) < kFixedAt + kFixedSize || ReadLe(info, 2, 2) < kFixedSize) return std::nullopt;
  constexpr std::string_view kKey = "VS_VERSION_INFO";
  for (std::size_t i = 0; i <= kKey.size(); ++i) {
    const char wanted = i < kKey.size() ? kKey[i] : '\0';
    if (ReadLe(info, 6 + 2 * i, 2) != static_cast<unsigned char>(wanted)) return std::nullopt;
  }
  if (ReadLe(info, kFixedAt, 4) != 0xFEEF04BD) return std::nullopt;
  const std::uint64_t high = ReadLe(info, kFixedAt + 8, 4);
  const std::uint64_t low = ReadLe(info, kFixedAt + 12, 4);
  FileVersion version;
  version.parts = {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
                   static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
  return version;
}

std::optional<std::string> WithoutSignature(std::string image) {
  Layout layout;
  if (!ReadLayout(image, &layout)) return std::nullopt;
  if (layout.securityAt == 0) return image;
  const std::uint64_t offset = ReadLe(image, layout.securityAt, 4);
  const std::uint64_t size = ReadLe(image, layout.securityAt + 4, 4);
  if (offset == 0 && size == 0) return image;
  // The certificate table is a file offset, not an address: it stands after
  // everything else and ends within the file. Anywhere else, cutting the
  // file there would cut the program.
  if (offset < EndOfSections(layout) || size > image.size() || offset > image.size() - size) return std::nullopt;
  image.resize(offset);
  WriteLe(image, layout.securityAt, 8, 0);
  return image;
}

bool IsRunningProgram(const std::string& fullPath) {
  return toolsini::EqualsIgnoringCase(platform::FullPath(platform::ProgramPath()), fullPath);
}

bool FileMatchesImage(std::string_view file, std::string_view image, std::uint64_t base) {
  // The layout comes from the image the loader mapped, never from the file
  // under test: the file's headers must then equal the image's.
  Layout layout;
  if (!ReadLayout(image, &layout, true) || !Fits(file, 0, layout.headersSize) ||
      !Fits(file, layout.imageBaseAt, static_cast<std::size_t>(layout.imageBaseSize))) {
    return false;
  }

  // The headers, but for ImageBase.
  std::string headers(file.substr(0, layout.headersSize));
  std::string mapped(image.substr(0, layout.headersSize));
  if (layout.imageBaseAt + static_cast<std::size_t>(layout.imageBaseSize) <= headers.size()) {
    WriteLe(headers, layout.imageBaseAt, layout.imageBaseSize, 0);
    WriteLe(mapped, layout.imageBaseAt, layout.imageBaseSize, 0);
  }
  if (headers != mapped) return false;

  // Each compared section as the file gives it.
  std::vector<std::string> expected;
  for (const Section& section : layout.sections) {
    if (!Compared(section, layout) || section.size == 0) {
      expected.emplace_back();
      continue;
    }
    if (!Fits(file, section.fileOffset, section.size)) return false;
    expected.emplace_back(file.substr(section.fileOffset, section.size));
  }
  // The loader adds the difference between the two bases at each place
  // that the relocation table names (read from the file's own, compared,
  // relocation section).
  // The base the file asks for is its own (the loader may set the image's
  // ImageBase to where it mapped it).
  const std::uint64_t delta = base - ReadLe(file, layout.imageBaseAt, layout.imageBaseSize);
  if (delta != 0 && layout.relocations.size != 0) {
    std::size_t tableOffset = 0;
    const Section* table = SectionAt(layout, layout.relocations.address, &tableOffset);
    if (table == nullptr || !Fits(file, std::size_t{table->fileOffset} + tableOffset, 0)) return false;
    const std::string_view relocations = file.substr(
        table->fileOffset + tableOffset,
        std::min<std::uint64_t>({layout.relocations.size, table->size - tableOffset,
                                 file.size() - (table->fileOffset + tableOffset)}));
    for (std::size_t at = 0; at + 8 <= relocations.size();) {
      const std::uint64_t page = ReadLe(relocations, at, 4);
      const std::size_t blockSize = ReadLe(relocations, at + 4, 4);
      if (blockSize < 8 || !Fits(relocations, at, blockSize)) return false;
      for (std::size_t entry = at + 8; entry + 2 <= at + blockSize; entry += 2) {
        const auto value = static_cast<std::uint16_t>(ReadLe(relocations, entry, 2));
        const std::uint16_t type = value >> 12;
        const int size = type == kRelocDir64 ? 8 : type == kRelocHighLow ? 4 : 0;
        if (size == 0) continue;  // padding (type 0), or none that our programs hold
        std::size_t offset = 0;
        const Section* section = SectionAt(layout, page + (value & 0xfff), &offset);
        if (section == nullptr) continue;
        std::string& bytes = expected[static_cast<std::size_t>(section - layout.sections.data())];
        if (offset + static_cast<std::size_t>(size) > bytes.size()) continue;
        WriteLe(bytes, offset, size, ReadLe(bytes, offset, size) + delta);
      }
      at += blockSize;
    }
  }
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    const Section& section = layout.sections[i];
    if (!Compared(section, layout) || section.size == 0) continue;
    std::string there(image.substr(section.address, section.size));
    BlankImportAddresses(expected[i], section.address, layout.importAddresses);
    BlankImportAddresses(there, section.address, layout.importAddresses);
    if (there != expected[i]) return false;
  }
  return true;
}

}  // namespace kit
