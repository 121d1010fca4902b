#include "test_support/program_image.h"

#include <algorithm>

#include "platform/platform_fake.h"
#include "test_support/temp_dir.h"
#include <utility>

namespace testing_support {
namespace {

void Put(std::string& bytes, std::size_t at, int size, std::uint64_t value) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::uint64_t Get(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

struct SectionSpec {
  const char* name;
  std::uint32_t address;
  std::uint32_t fileOffset;
  std::uint32_t flags;
};
constexpr std::uint32_t kRead = 0x40000000;
constexpr std::uint32_t kWrite = 0x80000000;
// .idata and .rsrc are writable, as mingw-w64 marks them.
constexpr SectionSpec kSections[] = {
    {".text", 0x1000, 0x200, kRead | 0x20000000},
    {".data", 0x2000, 0x400, kRead | kWrite},
    {".reloc", 0x3000, 0x600, kRead},
    {".idata", kIdataAddress, 0x800, kRead | kWrite},
    {".rsrc", kRsrcAddress, 0xa00, kRead | kWrite},
};
constexpr std::uint32_t kSectionSize = 0x200;
constexpr std::size_t kPe = kPeHeaderAt;
constexpr std::size_t kDirectoryCount = 13;

}  // namespace

std::uint64_t PreferredBase(bool pe32Plus) { return pe32Plus ? 0x140000000 : 0x400000; }

std::string Signed(std::string file, const std::string& certificate) {
  const std::size_t optional = Get(file, 0x3c, 4) + 24;
  const std::size_t directories = optional + (Get(file, optional, 2) == 0x20b ? 112 : 96);
  Put(file, directories + 4 * 8, 4, file.size());
  Put(file, directories + 4 * 8 + 4, 4, certificate.size());
  return file + certificate;
}

std::string ProgramFile(bool pe32Plus, const std::string& certificate) {
  std::string file(0xc00, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  Put(file, 0x3c, 4, kPe);
  file.replace(kPe, 4, std::string("PE\0\0", 4));
  const std::size_t optionalSize = (pe32Plus ? 112 : 96) + kDirectoryCount * 8;
  Put(file, kPe + 4, 2, pe32Plus ? 0x8664 : 0x14c);
  Put(file, kPe + 6, 2, std::size(kSections));
  Put(file, kPe + 20, 2, optionalSize);
  const std::size_t optional = kPe + 24;
  Put(file, optional, 2, pe32Plus ? 0x20b : 0x10b);
  if (pe32Plus) {
    Put(file, optional + 24, 8, PreferredBase(true));
  } else {
    Put(file, optional + 28, 4, PreferredBase(false));
  }
  Put(file, optional + 56, 4, kImageSize);  // SizeOfImage
  Put(file, optional + 60, 4, 0x200);   // SizeOfHeaders
  const std::size_t directories = optional + (pe32Plus ? 112 : 96);
  Put(file, directories - 4, 4, kDirectoryCount);
  Put(file, directories + 1 * 8, 4, kIdataAddress);  // the import directory
  Put(file, directories + 1 * 8 + 4, 4, 40);
  Put(file, directories + 5 * 8, 4, 0x3000);  // base relocations
  Put(file, directories + 5 * 8 + 4, 4, 12);
  Put(file, directories + 12 * 8, 4, kImportAddressesAt);  // the import address table
  Put(file, directories + 12 * 8 + 4, 4, 16);
  std::size_t at = optional + optionalSize;
  for (const SectionSpec& section : kSections) {
    file.replace(at, std::string(section.name).size(), section.name);
    Put(file, at + 8, 4, kSectionSize);
    Put(file, at + 12, 4, section.address);
    Put(file, at + 16, 4, kSectionSize);
    Put(file, at + 20, 4, section.fileOffset);
    Put(file, at + 36, 4, section.flags);
    at += 40;
  }
  file.replace(0x200, 16, "code, then addr:");
  Put(file, 0x200 + (kAddressAt - kTextAddress), pe32Plus ? 8 : 4, PreferredBase(pe32Plus) + kDataAddress);
  file.replace(0x400, 12, "initial data");
  file.replace(0x800, 17, "import descriptor");
  file.replace(0x800 + (kImportAddressesAt - kIdataAddress), 8, "unbound!");
  file.replace(0x800 + (kImportNameAt - kIdataAddress), 12, "KERNEL32.dll");
  file.replace(0xa00, 11, "kit payload");
  // One block: the page of .text, its size, the address's entry, padding.
  Put(file, 0x600, 4, kTextAddress);
  Put(file, 0x604, 4, 12);
  Put(file, 0x608, 2, (pe32Plus ? 10u : 3u) << 12 | (kAddressAt - kTextAddress));
  Put(file, 0x60a, 2, 0);
  if (!certificate.empty()) {
    Put(file, directories + 4 * 8, 4, file.size());
    Put(file, directories + 4 * 8 + 4, 4, certificate.size());
    file += certificate;
  }
  return file;
}

std::string ProgramFileWithVersion(const std::array<std::uint16_t, 4>& version, bool pe32Plus) {
  std::string file = ProgramFile(pe32Plus);
  const std::size_t directories = kPe + 24 + (pe32Plus ? 112 : 96);
  Put(file, directories + 2 * 8, 4, kRsrcAddress);  // the resource directory
  Put(file, directories + 2 * 8 + 4, 4, 0xbc);
  constexpr std::size_t kRsrc = 0xa00;  // .rsrc in the file
  constexpr std::uint32_t kSubdirectory = 0x80000000;
  std::fill(file.begin() + kRsrc, file.begin() + kRsrc + kSectionSize, '\0');
  // Type RT_VERSION, then name 1, then language 0x409: one entry each.
  const std::pair<std::uint32_t, std::uint32_t> levels[] = {
      {16, kSubdirectory | 0x18}, {1, kSubdirectory | 0x30}, {0x409, 0x48}};
  std::size_t at = kRsrc;
  for (const auto& [id, offset] : levels) {
    Put(file, at + 14, 2, 1);  // one entry with an id
    Put(file, at + 16, 4, id);
    Put(file, at + 20, 4, offset);
    at += 0x18;
  }
  // The data entry, then VS_VERSIONINFO with its fixed part.
  Put(file, kRsrc + 0x48, 4, kRsrcAddress + 0x60);
  Put(file, kRsrc + 0x4c, 4, 92);
  const std::size_t info = kRsrc + 0x60;
  Put(file, info, 2, 92);
  Put(file, info + 2, 2, 52);
  const std::string key = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < key.size(); ++i) Put(file, info + 6 + 2 * i, 2, static_cast<unsigned char>(key[i]));
  Put(file, info + 40, 4, 0xFEEF04BD);
  Put(file, info + 44, 4, 0x10000);
  Put(file, info + 48, 4, std::uint64_t{version[0]} << 16 | version[1]);
  Put(file, info + 52, 4, std::uint64_t{version[2]} << 16 | version[3]);
  return file;
}

std::string WithoutChecksum(std::string file) {
  if (file.size() >= kPe + 24 + 68) Put(file, kPe + 24 + 64, 4, 0);
  return file;
}

std::string MappedImage(const std::string& file, std::uint64_t base, bool pe32Plus) {
  std::string image(kImageSize, '\0');
  image.replace(0, 0x200, file.substr(0, 0x200));
  for (const SectionSpec& section : kSections) {
    image.replace(section.address, kSectionSize, file.substr(section.fileOffset, kSectionSize));
  }
  const int size = pe32Plus ? 8 : 4;
  Put(image, kAddressAt, size, Get(image, kAddressAt, size) + (base - PreferredBase(pe32Plus)));
  // The loader sets ImageBase to where it mapped the image, and fills the
  // import address table in.
  Put(image, kPe + 24 + (pe32Plus ? 24 : 28), size, base);
  image.replace(kImportAddressesAt, 8, "resolved");
  return image;
}

namespace {

// Where the optional header stands and whether it is PE32+; nullopt when
// the file has none that this reads.
struct Optional {
  std::size_t at;
  bool plus;
};
std::optional<Optional> OptionalHeaderOf(const std::string& file) {
  if (file.size() < 0x40 || file.compare(0, 2, "MZ") != 0) return std::nullopt;
  const std::size_t pe = Get(file, 0x3c, 4);
  if (pe + 24 + 112 > file.size() || file.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
  const std::uint64_t magic = Get(file, pe + 24, 2);
  if (magic != 0x10b && magic != 0x20b) return std::nullopt;
  return Optional{pe + 24, magic == 0x20b};
}

}  // namespace

std::uint64_t ImageBaseOf(const std::string& file) {
  const std::optional<Optional> header = OptionalHeaderOf(file);
  if (!header) return 0;
  return header->plus ? Get(file, header->at + 24, 8) : Get(file, header->at + 28, 4);
}

std::optional<std::string> LoaderImage(const std::string& file, std::uint64_t base) {
  const std::optional<Optional> header = OptionalHeaderOf(file);
  if (!header) return std::nullopt;
  const std::size_t opt = header->at;
  const std::size_t pe = opt - 24;
  const std::size_t sections = Get(file, pe + 6, 2);
  const std::size_t table = opt + Get(file, pe + 20, 2);
  const std::size_t imageSize = Get(file, opt + 56, 4);
  const std::size_t headersSize = Get(file, opt + 60, 4);
  const std::size_t directories = opt + (header->plus ? 112 : 96);
  if (table + sections * 40 > file.size() || headersSize > file.size() || headersSize > imageSize) return std::nullopt;
  std::string image(imageSize, '\0');
  image.replace(0, headersSize, file, 0, headersSize);
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t entry = table + i * 40;
    const std::size_t virtualSize = Get(file, entry + 8, 4);
    const std::size_t address = Get(file, entry + 12, 4);
    const std::size_t rawSize = Get(file, entry + 16, 4);
    const std::size_t rawAt = Get(file, entry + 20, 4);
    const std::size_t size = std::min(rawSize, virtualSize == 0 ? rawSize : virtualSize);
    if (rawAt + size > file.size() || address + size > imageSize) return std::nullopt;
    image.replace(address, size, file, rawAt, size);
  }
  // The loader moves every address the relocations name by the distance
  // between the bases, and says the base it chose in the header.
  const std::uint64_t preferred = ImageBaseOf(file);
  const std::uint64_t delta = base - preferred;
  Put(image, header->plus ? opt + 24 : opt + 28, header->plus ? 8 : 4, base);
  const std::size_t relocAt = Get(file, directories + 5 * 8, 4);
  const std::size_t relocSize = Get(file, directories + 5 * 8 + 4, 4);
  for (std::size_t block = relocAt; block + 8 <= relocAt + relocSize && block + 8 <= imageSize;) {
    const std::size_t page = Get(image, block, 4);
    const std::size_t blockSize = Get(image, block + 4, 4);
    if (blockSize < 8) break;
    for (std::size_t at = block + 8; at + 2 <= block + blockSize; at += 2) {
      const std::uint64_t entry = Get(image, at, 2);
      const std::size_t target = page + (entry & 0xfff);
      if ((entry >> 12) == 3 && target + 4 <= imageSize) Put(image, target, 4, Get(image, target, 4) + delta);
      if ((entry >> 12) == 10 && target + 8 <= imageSize) Put(image, target, 8, Get(image, target, 8) + delta);
    }
    block += blockSize;
  }
  // The import address table gets the functions' addresses.
  const std::size_t iatAt = Get(file, directories + 12 * 8, 4);
  const std::size_t iatSize = Get(file, directories + 12 * 8 + 4, 4);
  const int slot = header->plus ? 8 : 4;
  for (std::size_t at = iatAt; at + slot <= iatAt + iatSize && at + slot <= imageSize; at += slot) {
    if (Get(image, at, slot) != 0) Put(image, at, slot, 0x7ff00000 + at);
  }
  return image;
}

void SetUpRunningProgram(const std::filesystem::path& top) {
  fake::SetString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", "C:\\Program Files");
  std::filesystem::create_directories(top / "C:" / "Program Files");
  const std::string program = ProgramFile();
  WriteBytes(top / "C:" / "Kit" / "LinkSetup.exe", program);
  fake::SetOwnFile(program);
  fake::SetOwnImage(MappedImage(program, PreferredBase()), PreferredBase());
}

}  // namespace testing_support
