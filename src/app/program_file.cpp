/*
 * Parses PE headers in order to strip a certificate table from a program file's bytes and to tell
 * whether a file is the one that a mapped image was loaded from. Both jobs start with ReadLayout,
 * which checks offsets against the file's size and fills a Layout, and both give up when it
 * returns false. The comparison then takes each section's bytes from the file, applies the
 * relocations for the image's real base to that copy, and compares the result with the image
 * wherever the program cannot write.
 */
#include "app/program_file.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

constexpr std::uint32_t kSectionWritable = 0x80000000;  // IMAGE_SCN_MEM_WRITE
constexpr std::uint16_t kRelocHighLow = 3;               // IMAGE_REL_BASED_HIGHLOW
constexpr std::uint16_t kRelocDir64 = 10;                // IMAGE_REL_BASED_DIR64

// Bytes 34 12 read with size 2 give 0x1234. There is no bounds check here: the caller must already
// know that the range lies within the bytes.
std::uint64_t ReadLe(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void WriteLe(std::string& bytes, std::size_t at, int size, std::uint64_t value) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

struct Section {
  std::uint32_t address;  // RVA
  // The smaller of the virtual and the raw size, or the raw size when the virtual one is 0.
  std::uint32_t size;     // bytes that come from the file
  std::uint32_t fileOffset;
  bool writable;
};

// The parts of a program file's headers that the comparison needs.
struct Layout {
  std::uint64_t imageBase = 0;
  // Counted from the start of the file; it serves for the mapped image too, because the headers
  // are mapped at the same offsets.
  std::size_t imageBaseAt = 0;
  int imageBaseSize = 0;
  std::uint32_t headersSize = 0;
  std::uint32_t relocAddress = 0;
  std::uint32_t relocSize = 0;
  std::size_t securityAt = 0;  // where the security directory entry stands; 0: none
  std::vector<Section> sections;
};

// Subtracting instead of adding keeps a huge offset or size from wrapping round: 5 bytes at 10 in
// a text of 12 fail because 5 > 12 - 10.
bool Fits(std::string_view bytes, std::size_t at, std::size_t size) { return at <= bytes.size() && size <= bytes.size() - at; }

// On false the layout may be half filled, so a caller must not use it.
bool ReadLayout(std::string_view file, Layout* layout) {
  if (!Fits(file, 0, 0x40) || file[0] != 'M' || file[1] != 'Z') return false;
  const std::size_t pe = ReadLe(file, 0x3c, 4);
  // 24 bytes are the 4-byte signature and the 20-byte file header; the optional header follows
  // them.
  if (!Fits(file, pe, 24) || file.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
  const std::size_t sectionCount = ReadLe(file, pe + 6, 2);
  const std::size_t optionalSize = ReadLe(file, pe + 20, 2);
  const std::size_t optional = pe + 24;
  if (!Fits(file, optional, optionalSize) || optionalSize < 2) return false;
  const auto magic = ReadLe(file, optional, 2);
  const bool plus = magic == 0x20b;
  if (!plus && magic != 0x10b) return false;
  // The directories follow the fixed part of the optional header, which is 16 bytes longer in
  // PE32+ because some of its fields are 8 bytes wide. The directory count is the last 4 bytes of
  // that part.
  const std::size_t directories = optional + (plus ? 112 : 96);
  if (directories > optional + optionalSize || !Fits(file, optional, plus ? 112 : 96)) return false;
  layout->imageBaseAt = optional + (plus ? 24 : 28);
  layout->imageBaseSize = plus ? 8 : 4;
  layout->imageBase = ReadLe(file, layout->imageBaseAt, layout->imageBaseSize);
  layout->headersSize = static_cast<std::uint32_t>(ReadLe(file, optional + 60, 4));
  const std::size_t directoryCount = ReadLe(file, directories - 4, 4);
  constexpr std::size_t kSecurity = 4;
  // The count alone is not enough: the entry must also lie within the optional header's stated
  // size. Otherwise securityAt stays 0, which means no entry.
  if (directoryCount > kSecurity && directories + kSecurity * 8 + 8 <= optional + optionalSize) {
    layout->securityAt = directories + kSecurity * 8;
  }
  constexpr std::size_t kBaseRelocations = 5;
  if (directoryCount > kBaseRelocations && Fits(file, directories + kBaseRelocations * 8, 8) &&
      directories + kBaseRelocations * 8 + 8 <= optional + optionalSize) {
    layout->relocAddress = static_cast<std::uint32_t>(ReadLe(file, directories + kBaseRelocations * 8, 4));
    layout->relocSize = static_cast<std::uint32_t>(ReadLe(file, directories + kBaseRelocations * 8 + 4, 4));
  }
  const std::size_t table = optional + optionalSize;
  if (!Fits(file, table, sectionCount * 40)) return false;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = table + i * 40;
    const auto virtualSize = static_cast<std::uint32_t>(ReadLe(file, at + 8, 4));
    const auto rawSize = static_cast<std::uint32_t>(ReadLe(file, at + 16, 4));
    // With a virtual size of 0x123 and a raw size of 0x200 the section counts 0x123 bytes, so the
    // file's padding up to its alignment takes no part in the comparison.
    Section section{static_cast<std::uint32_t>(ReadLe(file, at + 12, 4)),
                    virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize,
                    static_cast<std::uint32_t>(ReadLe(file, at + 20, 4)),
                    (ReadLe(file, at + 36, 4) & kSectionWritable) != 0};
    if (section.size != 0 && !Fits(file, section.fileOffset, section.size)) return false;
    layout->sections.push_back(section);
  }
  return Fits(file, 0, layout->headersSize);
}

// The section and the offset within it that an RVA falls in; nullptr when
// none holds it.
const Section* SectionAt(const Layout& layout, std::uint64_t address, std::size_t* offset) {
  for (const Section& section : layout.sections) {
    // The sum is made in 64 bits, so a section near the top of the 32-bit range does not wrap to a
    // low address.
    if (address >= section.address && address < std::uint64_t{section.address} + section.size) {
      *offset = static_cast<std::size_t>(address - section.address);
      return &section;
    }
  }
  return nullptr;
}

}  // namespace

// An image without a security entry, or with an empty one, comes back unchanged; nullopt means the
// bytes could not be parsed as a program.
std::optional<std::string> WithoutSignature(std::string image) {
  Layout layout;
  if (!ReadLayout(image, &layout)) return std::nullopt;
  if (layout.securityAt == 0) return image;
  const std::uint64_t offset = ReadLe(image, layout.securityAt, 4);
  const std::uint64_t size = ReadLe(image, layout.securityAt + 4, 4);
  if (offset == 0 && size == 0) return image;
  // The certificate table is a file offset, not an address: it stands after
  // everything else.
  if (offset != 0 && offset < image.size()) image.resize(offset);
  WriteLe(image, layout.securityAt, 8, 0);
  return image;
}

// Only the running program's own path is made full here, so the caller must pass a path that is
// full already.
bool IsRunningProgram(const std::string& fullPath) {
  return toolsini::EqualsIgnoringCase(platform::FullPath(platform::ProgramPath()), fullPath);
}

// The file is indexed by file offset and the image by RVA; `base` is the address where the image
// really stands.
bool FileMatchesImage(std::string_view file, std::string_view image, std::uint64_t base) {
  Layout layout;
  if (!ReadLayout(file, &layout) || !Fits(image, 0, layout.headersSize)) return false;

  // The headers, but for ImageBase.
  std::string headers(file.substr(0, layout.headersSize));
  std::string mapped(image.substr(0, layout.headersSize));
  // The loader may have written the real base into the mapped headers, so the field is zeroed on
  // both sides. Both copies are headersSize long, so one check covers both writes.
  if (layout.imageBaseAt + static_cast<std::size_t>(layout.imageBaseSize) <= headers.size()) {
    WriteLe(headers, layout.imageBaseAt, layout.imageBaseSize, 0);
    WriteLe(mapped, layout.imageBaseAt, layout.imageBaseSize, 0);
  }
  if (headers != mapped) return false;

  // Each section the program cannot write, as the file gives it.
  std::vector<std::string> expected;
  // One entry for each section, writable ones included, so that an index into layout.sections is
  // also an index into this list.
  for (const Section& section : layout.sections) expected.emplace_back(file.substr(section.fileOffset, section.size));
  // The loader adds the difference between the two bases at each place
  // that the relocation table names.
  const std::uint64_t delta = base - layout.imageBase;
  if (delta != 0 && layout.relocSize != 0) {
    std::size_t tableOffset = 0;
    const Section* table = SectionAt(layout, layout.relocAddress, &tableOffset);
    if (table == nullptr) return false;
    const std::string_view relocations =
        file.substr(table->fileOffset + tableOffset, std::min<std::size_t>(layout.relocSize, table->size - tableOffset));
    for (std::size_t at = 0; at + 8 <= relocations.size();) {
      const std::uint64_t page = ReadLe(relocations, at, 4);
      const std::size_t blockSize = ReadLe(relocations, at + 4, 4);
      // The block size includes its own 8-byte header. A smaller one is refused, since a size of 0
      // would keep the loop at the same block for ever.
      if (blockSize < 8 || !Fits(relocations, at, blockSize)) return false;
      for (std::size_t entry = at + 8; entry + 2 <= at + blockSize; entry += 2) {
        // The top 4 bits are the type and the low 12 the offset in the page: 0x3010 on page 0x1000
        // means 4 bytes at RVA 0x1010.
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
    // A running program changes its writable data, so a difference there says nothing about the
    // file.
    if (section.writable || section.size == 0) continue;
    if (!Fits(image, section.address, section.size) || image.substr(section.address, section.size) != expected[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace app
