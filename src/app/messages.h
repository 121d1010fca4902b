// Everything the program itself says, in Chinese (code page 936 bytes, as
// the comments spell them) and in English (ASCII). "{1}" to "{9}" stand for
// the texts a message puts in: a path, a name, a line, a number or another
// message. A message that lacks a language, or whose two texts put in
// different ones, does not compile.
#pragma once

#include <array>
#include <string_view>

namespace app {

// The language of a run's messages: one for the whole run.
enum class Language { kChinese, kEnglish };

// The placeholders a text holds: how often each of "{1}" to "{9}" stands in it.
constexpr std::array<int, 10> PlaceholdersOf(std::string_view text) {
  // The braces set all ten counters to zero, which the increments below and the comparison in
  // TextsAgree rely on. There are ten slots so that a digit can serve directly as the index: "{1}"
  // counts in slot 1 and "{9}" in slot 9. Slot 0 stays zero in every result because the scan does
  // not accept "{0}", so it never makes two texts differ.
  std::array<int, 10> counts{};
  // Each step looks at three bytes, so the last start allowed is size minus 3. The bound is
  // written as an addition because size() is unsigned: size() - 2 would wrap to a huge number for
  // an empty or one-byte text and the loop would read past its end. With "{1}" the size is 3, so i
  // = 0 runs (2 < 3) and i = 1 does not (3 < 3). An empty text gives 2 < 0 and skips the loop.
  // Going on by one byte after a match counts nothing twice, as neither the digit nor the closing
  // brace can start another placeholder.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // The digit's distance from '0' is the slot: for "{3}" it is '3' - '0' = 3, so counts[3] goes
    // up by one. Just one digit may stand between the braces. "{10}" is not counted, because a '0'
    // stands where the closing brace is expected, and "{0}" or "{x}" pass as plain text, so a
    // mistyped placeholder of that kind is not noticed here. The test compares bytes, not
    // characters; the digit in the middle cannot be half of a Chinese character, since both bytes
    // of a two-byte character in code page 936 are 0x40 or above.
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') ++counts[text[i + 1] - '0'];
  }
  // The result keeps how often each number occurs and drops where it stands, because the two
  // languages may need a different word order. In kReasonNoKeptCopy the Chinese text has {2}
  // before {1} and the English one {1} before {2}; both give 1 in slots 1 and 2 and zero
  // elsewhere, so they agree. It follows that the number, not the position, says which value
  // belongs in a place. Whoever renumbers a placeholder must do so in both texts and in the order
  // in which the values are supplied.
  return counts;
}

// Whether the two texts may be one message: both there, the English one
// ASCII, and the same placeholders in each.
constexpr bool TextsAgree(std::string_view chinese, std::string_view english) {
  // Emptiness needs its own test, because the comparison at the end would not notice it: an empty
  // text has ten zero counts, just like "access is denied" or any other text without placeholders.
  // Without this line a message with a forgotten translation would compile and print nothing in
  // that language. Identical texts are allowed, as in kListKeil, where both languages are "[{1}]
  // {2}\n".
  if (chinese.empty() || english.empty()) return false;
  // Just the English text is held to ASCII; the Chinese one needs bytes from 0x80 up, and nothing
  // here checks that they form valid code page 936 characters. The loop also catches two swapped
  // texts whenever the Chinese one holds such a byte. With kNoKeilFound swapped, the first byte
  // seen would be 0xc3, which is 195, and the pair is refused. A typographic quote or dash pasted
  // into an English text is refused in the same way. Line ends and other control characters are
  // below 0x80 and pass.
  for (const char c : english) {
    // The cast matters because plain char is signed on many compilers. There the byte 0xb8 is held
    // as -72, and -72 >= 0x80 is false, so without the cast no byte would ever be refused. As
    // unsigned char the same byte is 184, which is at least 128, and the text is turned down.
    // Where char is unsigned already, the cast changes nothing.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  // Compares all ten counts, so a placeholder must occur equally often in both texts, not merely
  // occur in both: "{1}" twice against once is 2 against 1 and fails. For kKitTooLarge both sides
  // have 1 in slots 1 and 2, and the pair passes. Nothing else about the texts is compared.
  // Leading blanks, line ends and closing punctuation can differ, as in kToolsIniFailed, where the
  // Chinese text ends in ":" and the English one in ": ". A line end dropped from one language
  // therefore has to be noticed by eye.
  return PlaceholdersOf(chinese) == PlaceholdersOf(english);
}

// One message as a pair of views, one for each language, checked while compiling and picked from
// at run time. It owns no text: the views point into string literals, which live as long as the
// program, so copying a message is cheap and a view taken from it does not go stale. The texts are
// used as they stand, which means their ends matter to callers. Some close with a line end, as
// kNoKeilFound does, some stop after a colon so that a value can follow, as kKeilFolderMissing
// does, and some are phrases to be put into another message, as kCauseDiskFull is.
class Message {
 public:
  // Being consteval, the constructor can run only while compiling, so the check below cannot be
  // passed over. With constexpr alone, a message made outside a constant expression could be built
  // at run time and throw there. The price is that both arguments must be compile-time constants;
  // text put together during a run cannot become a Message. Chinese comes first and English
  // second, and as both have the same type the compiler cannot tell them apart by type. Each
  // literal's length is taken up to its first zero byte, so a "\0" inside a text would cut off the
  // rest.
  consteval Message(std::string_view chinese, std::string_view english) : chinese_(chinese), english_(english) {
    // Nothing is thrown at run time. Reaching a throw during constant evaluation makes the
    // expression no constant, and that stops the build at the message concerned. For example,
    // ":{1}\n" paired with an English text without "{1}" gives 1 against 0 in slot 1, TextsAgree
    // returns false, and the constant does not compile. The same error covers an English text with
    // a byte of 0x80 or above, though its wording names only missing texts and placeholders, so
    // look for such a byte when both of those seem right.
    if (!TextsAgree(chinese, english)) throw "a message needs both texts, with the same placeholders";
  }
  // Returns the stored view without copying and without filling in anything: "{1}" is still there
  // and is the caller's to replace. Every value but kEnglish gives the Chinese text, so a language
  // added to the enum would read as Chinese until this choice is extended. The encoding depends on
  // the language too: Chinese comes back as code page 936 bytes, which need converting before they
  // go anywhere that expects UTF-8, while the English text is ASCII and fits both. When one
  // message is put into another, fetch both with the same language, or the line mixes two
  // languages and possibly two encodings.
  std::string_view In(Language language) const { return language == Language::kEnglish ? english_ : chinese_; }

 private:
  // Holds raw code page 936 bytes. The literals spell them as hex escapes, so the bytes do not
  // depend on the encoding in which the compiler reads or writes text. A hex escape takes in every
  // hex digit that follows it, which is why the literals are broken into pieces. In kFitNoBin,
  // "\xd0" and "C51\\BIN" are separate because "\xd0C51" would be read as the single number
  // 0xd0c51, too large for a char. Close the quotes before a following letter from A to F or a
  // digit, and change the comment with the readable text along with the bytes.
  std::string_view chinese_;
  // Never empty and plain ASCII once the constructor has accepted it, so one byte is one character
  // and the length can be used for lining up columns. That does not hold for the Chinese text,
  // where a Chinese character takes two bytes. The usage lines depend on such alignment in both
  // languages, and it is kept by hand-counted blanks in the literals, so a change to an option's
  // name there means counting the blanks again in each text.
  std::string_view english_;
};

namespace messages {

// 没有找到Keil应用安装记录\n
inline constexpr Message kNoKeilFound{
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd" "Keil" "\xd3\xa6\xd3\xc3\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc" "\n",
    "No record of a Keil installation was found\n"};

// 可用 /keil=<Keil目录> 指定Keil的位置\n
inline constexpr Message kKeilHint{
    "\xbf\xc9\xd3\xc3" " /keil=<Keil" "\xc4\xbf\xc2\xbc" "> " "\xd6\xb8\xb6\xa8" "Keil"
    "\xb5\xc4\xce\xbb\xd6\xc3" "\n",
    "Use /keil=<Keil folder> to say where Keil is\n"};

// Keil安装记录:\n
inline constexpr Message kKeilRecords{
    "Keil" "\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc" ":\n",
    "Keil installation records:\n"};

//     名称:
inline constexpr Message kRecordName{
    "    " "\xc3\xfb\xb3\xc6" ":",
    "    name: "};

//     位置:
inline constexpr Message kRecordLocation{
    "    " "\xce\xbb\xd6\xc3" ":",
    "    folder: "};

// 没有找到安装脚本CFG\Link_Info.ini\n
inline constexpr Message kNoScript{
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe" "CFG\\Link_Info.ini\n",
    "The install script CFG\\Link_Info.ini was not found\n"};

// 驱动文件复制失败\n
inline constexpr Message kCopyFailed{
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xb8\xb4\xd6\xc6\xca\xa7\xb0\xdc" "\n",
    "Copying the driver files failed\n"};

// TOOLS.INI更新失败:
inline constexpr Message kToolsIniFailed{
    "TOOLS.INI" "\xb8\xfc\xd0\xc2\xca\xa7\xb0\xdc" ":",
    "Updating TOOLS.INI failed: "};

// Keil uVision正在运行, 请先关闭它, 否则它退出时会改回TOOLS.INI\n
inline constexpr Message kUvisionRuns{
    "Keil uVision" "\xd5\xfd\xd4\xda\xd4\xcb\xd0\xd0" ", " "\xc7\xeb\xcf\xc8\xb9\xd8\xb1\xd5\xcb\xfc" ", "
    "\xb7\xf1\xd4\xf2\xcb\xfc\xcd\xcb\xb3\xf6\xca\xb1\xbb\xe1\xb8\xc4\xbb\xd8" "TOOLS.INI\n",
    "Keil uVision is running: close it first, or it changes TOOLS.INI back when it exits\n"};

// 安装位置:
inline constexpr Message kInstallLocation{
    "\xb0\xb2\xd7\xb0\xce\xbb\xd6\xc3" ":",
    "Keil installation: "};

// 指定的Keil目录不存在:
inline constexpr Message kKeilFolderMissing{
    "\xd6\xb8\xb6\xa8\xb5\xc4" "Keil" "\xc4\xbf\xc2\xbc\xb2\xbb\xb4\xe6\xd4\xda" ":",
    "The Keil folder named does not exist: "};

// 登记中列出的Keil目录已不存在:
inline constexpr Message kListedKeilFolderGone{
    "\xb5\xc7\xbc\xc7\xd6\xd0\xc1\xd0\xb3\xf6\xb5\xc4" "Keil" "\xc4\xbf\xc2\xbc\xd2\xd1\xb2\xbb\xb4\xe6\xd4\xda" ":",
    "The Keil folder that the entry lists is no longer there: "};

// 驱动条目未能写入TOOLS.INI:
inline constexpr Message kEntryNotWritten{
    "\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf\xce\xb4\xc4\xdc\xd0\xb4\xc8\xeb" "TOOLS.INI:",
    "A driver entry could not be written to TOOLS.INI: "};

// 安装脚本是UTF-16编码, 请另存为UTF-8或ANSI\n
inline constexpr Message kScriptUtf16{
    "\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe\xca\xc7" "UTF-16" "\xb1\xe0\xc2\xeb" ", "
    "\xc7\xeb\xc1\xed\xb4\xe6\xce\xaa" "UTF-8" "\xbb\xf2" "ANSI\n",
    "The install script is UTF-16: save it as UTF-8 or ANSI\n"};

// 已从TOOLS.INI移除:
inline constexpr Message kRemovedLine{
    "\xd2\xd1\xb4\xd3" "TOOLS.INI" "\xd2\xc6\xb3\xfd" ":",
    "Taken out of TOOLS.INI: "};

// 文件已删除:
inline constexpr Message kFileDeleted{
    "\xce\xc4\xbc\xfe\xd2\xd1\xc9\xbe\xb3\xfd" ":",
    "File deleted: "};

// 文件与安装包不同, 未删除:
inline constexpr Message kFileDiffers{
    "\xce\xc4\xbc\xfe\xd3\xeb\xb0\xb2\xd7\xb0\xb0\xfc\xb2\xbb\xcd\xac" ", " "\xce\xb4\xc9\xbe\xb3\xfd" ":",
    "The file differs from the kit's, not deleted: "};

// 驱动文件删除失败:
inline constexpr Message kDeleteFailed{
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xc9\xbe\xb3\xfd\xca\xa7\xb0\xdc" ":",
    "Deleting a driver file failed: "};

// 没有找到DLL文件夹\n
inline constexpr Message kNoDllFolder{
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd" "DLL" "\xce\xc4\xbc\xfe\xbc\xd0" "\n",
    "The DLL folder was not found\n"};

// 此Keil中没有本安装包的内容:
inline constexpr Message kNothingOfKit{
    "\xb4\xcb" "Keil" "\xd6\xd0\xc3\xbb\xd3\xd0\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xc4\xda\xc8\xdd" ":",
    "This Keil holds nothing of this kit: "};

// 另一个安装程序正在 {1} 中运行: 实际运行时最多等待30秒\n
inline constexpr Message kBusyNow{
    "\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xd5\xfd\xd4\xda" " {1} " "\xd6\xd0\xd4\xcb\xd0\xd0" ": " "\xca\xb5\xbc\xca\xd4\xcb\xd0\xd0\xca\xb1\xd7\xee\xb6\xe0\xb5\xc8\xb4\xfd" "30" "\xc3\xeb" "\n",
    "Another install is running in {1}: the run would wait up to 30 s\n"};

// 正在等待另一个安装程序...\n
inline constexpr Message kWaitingForLock{
    "\xd5\xfd\xd4\xda\xb5\xc8\xb4\xfd\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2" "...\n",
    "Waiting for another installer...\n"};

// TOOLS.INI正被另一个安装程序使用:
inline constexpr Message kLockBusy{
    "TOOLS.INI" "\xd5\xfd\xb1\xbb\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3" ":",
    "TOOLS.INI is in use by another installer: "};

// 驱动文件正被其他程序使用:
inline constexpr Message kDriverFileHeld{
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3" ":",
    "A driver file is in use by another program: "};

// 驱动文件未能复制:
inline constexpr Message kFileNotCopied{
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xce\xb4\xc4\xdc\xb8\xb4\xd6\xc6" ":",
    "A driver file was not copied: "};

// 已恢复原有驱动文件\n
inline constexpr Message kDriverRestored{
    "\xd2\xd1\xbb\xd6\xb8\xb4\xd4\xad\xd3\xd0\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe" "\n",
    "The driver files that were there before are back\n"};

// 驱动文件恢复失败:
inline constexpr Message kRestoreFailed{
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xbb\xd6\xb8\xb4\xca\xa7\xb0\xdc" ":",
    "A driver file could not be put back: "};

// Keil目录中的链接指向别处, 为安全起见未写入:
inline constexpr Message kLinkRefused{
    "Keil" "\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4\xc1\xb4\xbd\xd3\xd6\xb8\xcf\xf2\xb1\xf0\xb4\xa6" ", "
    "\xce\xaa\xb0\xb2\xc8\xab\xc6\xf0\xbc\xfb\xce\xb4\xd0\xb4\xc8\xeb" ":",
    "A link in the Keil folder points elsewhere, for safety nothing was written: "};

// 无法在本次运行中锁住Keil目录, 未写入任何内容:
inline constexpr Message kKeilFolderNotHeld{
    "\xce\xde\xb7\xa8\xd4\xda\xb1\xbe\xb4\xce\xd4\xcb\xd0\xd0\xd6\xd0\xcb\xf8\xd7\xa1" "Keil" "\xc4\xbf\xc2\xbc" ", " "\xce\xb4\xd0\xb4\xc8\xeb\xc8\xce\xba\xce\xc4\xda\xc8\xdd" ":",
    "The Keil folder cannot be held for the run, nothing was written: "};

// 复制驱动文件:
inline constexpr Message kWritingDriverFile{
    "\xb8\xb4\xd6\xc6\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe" ":",
    "Copying driver file: "};

// The kit's driver files are checked against its table before a long
// wait: said on the console only.
// 正在校验安装包中的驱动文件 ({1} MB)...\n
inline constexpr Message kCheckingKit{
    "\xd5\xfd\xd4\xda\xd0\xa3\xd1\xe9\xb0\xb2\xd7\xb0\xb0\xfc\xd6\xd0\xb5\xc4\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe" " ({1} MB)...\n",
    "Checking the kit's driver files ({1} MB)...\n"};

// 正在保存安装包副本, 供日后修复和卸载使用 ({1} MB)...\n
inline constexpr Message kKeepingCopy{
    "\xd5\xfd\xd4\xda\xb1\xa3\xb4\xe6\xb0\xb2\xd7\xb0\xb0\xfc\xb8\xb1\xb1\xbe" ", " "\xb9\xa9\xc8\xd5\xba\xf3\xd0\xde\xb8\xb4\xba\xcd\xd0\xb6\xd4\xd8\xca\xb9\xd3\xc3" " ({1} MB)...\n",
    "Keeping a copy of the kit for repair and removal ({1} MB)...\n"};

// 已生成单文件安装包:
inline constexpr Message kPacked{
    "\xd2\xd1\xc9\xfa\xb3\xc9\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc" ":",
    "One-file kit made: "};

// 单文件安装包生成失败:{1}\n
inline constexpr Message kPackFailed{
    "\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc\xc9\xfa\xb3\xc9\xca\xa7\xb0\xdc" ":{1}\n",
    "Making the one-file kit failed: {1}\n"};

// 安装包已损坏, 请重新下载:
inline constexpr Message kKitDamaged{
    "\xb0\xb2\xd7\xb0\xb0\xfc\xd2\xd1\xcb\xf0\xbb\xb5" ", " "\xc7\xeb\xd6\xd8\xd0\xc2\xcf\xc2\xd4\xd8" ":",
    "The kit is damaged, download it again: "};

// 已解出安装包内容到:
inline constexpr Message kUnpacked{
    "\xd2\xd1\xbd\xe2\xb3\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xc4\xda\xc8\xdd\xb5\xbd" ":",
    "The kit is written out to: "};

// 已在"应用和功能"中登记:
inline constexpr Message kRegistered{
    "\xd2\xd1\xd4\xda" "\"" "\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc" "\"" "\xd6\xd0\xb5\xc7\xbc\xc7" ":",
    "Registered in \"Apps & features\": "};

// 登记卸载信息失败:
inline constexpr Message kRegisterFailed{
    "\xb5\xc7\xbc\xc7\xd0\xb6\xd4\xd8\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc" ":",
    "Registering the uninstall information failed: "};

// 已从"应用和功能"中移除:
inline constexpr Message kUnregistered{
    "\xd2\xd1\xb4\xd3" "\"" "\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc" "\"" "\xd6\xd0\xd2\xc6\xb3\xfd" ":",
    "Removed from \"Apps & features\": "};

// 此目录中没有TOOLS.INI, 不是Keil目录:
inline constexpr Message kNotKeilFolder{
    "\xb4\xcb\xc4\xbf\xc2\xbc\xd6\xd0\xc3\xbb\xd3\xd0" "TOOLS.INI, " "\xb2\xbb\xca\xc7" "Keil"
    "\xc4\xbf\xc2\xbc" ":",
    "This folder holds no TOOLS.INI, it is no Keil folder: "};

// Keil目录可能是:
inline constexpr Message kKeilFolderMaybe{
    "Keil" "\xc4\xbf\xc2\xbc\xbf\xc9\xc4\xdc\xca\xc7" ":",
    "The Keil folder may be: "};

// 安装未完成, 保留原有驱动条目\n
inline constexpr Message kOldEntriesKept{
    "\xb0\xb2\xd7\xb0\xce\xb4\xcd\xea\xb3\xc9" ", "
    "\xb1\xa3\xc1\xf4\xd4\xad\xd3\xd0\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf" "\n",
    "The install did not complete: the driver entries that were there are kept\n"};

// 安装失败, 请查看上面的信息\n
inline constexpr Message kInstallFailed{
    "\xb0\xb2\xd7\xb0\xca\xa7\xb0\xdc" ", " "\xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2"
    "\n",
    "The install failed, see the messages above\n"};

// 修复失败, 请查看上面的信息\n
inline constexpr Message kRepairFailed{
    "\xd0\xde\xb8\xb4\xca\xa7\xb0\xdc" ", " "\xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2" "\n",
    "The repair failed, see the messages above\n"};

// 卸载失败, 请查看上面的信息\n
inline constexpr Message kUninstallFailed{
    "\xd0\xb6\xd4\xd8\xca\xa7\xb0\xdc" ", " "\xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2"
    "\n",
    "The uninstall failed, see the messages above\n"};

// 临时文件无法写入:
inline constexpr Message kScratchUnwritable{
    "\xc1\xd9\xca\xb1\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb" ":",
    "The scratch file cannot be written: "};

// 无法识别的参数:
inline constexpr Message kUnrecognizedArgument{
    "\xce\xde\xb7\xa8\xca\xb6\xb1\xf0\xb5\xc4\xb2\xce\xca\xfd" ":",
    "Unrecognized argument: "};

// 参数 {1} 不能与 {2} 一起使用\n
inline constexpr Message kOptionNotTaken{
    "\xb2\xce\xca\xfd" " {1} " "\xb2\xbb\xc4\xdc\xd3\xeb" " {2} " "\xd2\xbb\xc6\xf0\xca\xb9\xd3\xc3" "\n",
    "The option {1} does not go with {2}\n"};

// 参数 {1} 不能用于安装 (不带命令的运行)\n
inline constexpr Message kOptionNotForInstall{
    "\xb2\xce\xca\xfd" " {1} " "\xb2\xbb\xc4\xdc\xd3\xc3\xd3\xda\xb0\xb2\xd7\xb0" " (" "\xb2\xbb\xb4\xf8\xc3\xfc\xc1\xee\xb5\xc4\xd4\xcb\xd0\xd0" ")\n",
    "The option {1} does not go with an install (a run without a command)\n"};

// 安装包的驱动文件共{1}字节, 超过上限{2}字节: 未做任何改动\n
inline constexpr Message kKitTooLarge{
    "\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xb9\xb2" "{1}" "\xd7\xd6\xbd\xda" ", "
    "\xb3\xac\xb9\xfd\xc9\xcf\xcf\xde" "{2}" "\xd7\xd6\xbd\xda" ": " "\xce\xb4\xd7\xf6\xc8\xce\xba\xce\xb8\xc4\xb6\xaf" "\n",
    "The kit's driver files hold {1} bytes, more than the limit of {2}: nothing was changed\n"};

// 内部错误: {1}\n
inline constexpr Message kInternalError{
    "\xc4\xda\xb2\xbf\xb4\xed\xce\xf3" ": {1}\n",
    "Internal error: {1}\n"};

// 无人值守运行请用 /S (本程序不认识其他安装程序的 /quiet、/qn、/silent 等参数)\n
inline constexpr Message kUnattendedTakesS{
    "\xce\xde\xc8\xcb\xd6\xb5\xca\xd8\xd4\xcb\xd0\xd0\xc7\xeb\xd3\xc3" " /S ("
    "\xb1\xbe\xb3\xcc\xd0\xf2\xb2\xbb\xc8\xcf\xca\xb6\xc6\xe4\xcb\xfb\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xb5\xc4"
    " /quiet" "\xa1\xa2" "/qn" "\xa1\xa2" "/silent " "\xb5\xc8\xb2\xce\xca\xfd" ")\n",
    "Unattended runs take /S (this program knows no /quiet, /qn, /silent or the like of other installers)\n"};

// 参数中含有双引号: 右引号前的反斜杠(如 "/keil=C:\Keil\")使引号成了参数的一部分, 请去掉这个反斜杠\n
inline constexpr Message kQuoteInArgument{
    "\xb2\xce\xca\xfd\xd6\xd0\xba\xac\xd3\xd0\xcb\xab\xd2\xfd\xba\xc5" ": "
    "\xd3\xd2\xd2\xfd\xba\xc5\xc7\xb0\xb5\xc4\xb7\xb4\xd0\xb1\xb8\xdc" "(" "\xc8\xe7" " \"/keil=C:\\Keil\\\")"
    "\xca\xb9\xd2\xfd\xba\xc5\xb3\xc9\xc1\xcb\xb2\xce\xca\xfd\xb5\xc4\xd2\xbb\xb2\xbf\xb7\xd6" ", "
    "\xc7\xeb\xc8\xa5\xb5\xf4\xd5\xe2\xb8\xf6\xb7\xb4\xd0\xb1\xb8\xdc" "\n",
    "The argument holds a double quote: a backslash right before a closing quote (as in \"/keil=C:\\Keil\\\") made "
    "the quote part of the argument; leave that backslash out\n"};

// 解出安装包内容失败:{1}\n
inline constexpr Message kUnpackFailed{
    "\xbd\xe2\xb3\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xc4\xda\xc8\xdd\xca\xa7\xb0\xdc" ":{1}\n",
    "Writing out the kit failed: {1}\n"};

//     原因:{1}\n
inline constexpr Message kReason{
    "    " "\xd4\xad\xd2\xf2" ":{1}\n",
    "    reason: {1}\n"};

// 无法写入日志"{1}", 运行继续, 不记录日志\n
inline constexpr Message kLogUnwritable{
    "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb\xc8\xd5\xd6\xbe" "\"{1}\", " "\xd4\xcb\xd0\xd0\xbc\xcc\xd0\xf8" ", "
    "\xb2\xbb\xbc\xc7\xc2\xbc\xc8\xd5\xd6\xbe" "\n",
    "log: cannot write to \"{1}\"; the run goes on without a log\n"};

// 通过键名不是其名称的卸载记录找到Keil: {1}\n
inline constexpr Message kFoundByOtherKeyEntry{
    "\xcd\xa8\xb9\xfd\xbc\xfc\xc3\xfb\xb2\xbb\xca\xc7\xc6\xe4\xc3\xfb\xb3\xc6\xb5\xc4\xd0\xb6\xd4\xd8\xbc\xc7\xc2\xbc\xd5\xd2\xb5\xbd" "Keil: {1}\n",
    "Keil found through an uninstall entry whose key is not its name, {1}\n"};

// 通过Keil自己的注册表键找到Keil: {1}\n
inline constexpr Message kFoundByKeilKey{
    "\xcd\xa8\xb9\xfd" "Keil" "\xd7\xd4\xbc\xba\xb5\xc4\xd7\xa2\xb2\xe1\xb1\xed\xbc\xfc\xd5\xd2\xb5\xbd"
    "Keil: {1}\n",
    "Keil found through Keil's own key {1}\n"};

// 通过当前用户的卸载记录找到Keil: {1}\n
inline constexpr Message kFoundByUserEntry{
    "\xcd\xa8\xb9\xfd\xb5\xb1\xc7\xb0\xd3\xc3\xbb\xa7\xb5\xc4\xd0\xb6\xd4\xd8\xbc\xc7\xc2\xbc\xd5\xd2\xb5\xbd"
    "Keil: {1}\n",
    "Keil found through an uninstall entry of the current user, {1}\n"};

// 在常用目录中找到Keil: {1}\n
inline constexpr Message kFoundByUsualFolder{
    "\xd4\xda\xb3\xa3\xd3\xc3\xc4\xbf\xc2\xbc\xd6\xd0\xd5\xd2\xb5\xbd" "Keil: {1}\n",
    "Keil found through a usual folder, {1}\n"};

// 文件夹不存在
inline constexpr Message kCauseFolderMissing{
    "\xce\xc4\xbc\xfe\xbc\xd0\xb2\xbb\xb4\xe6\xd4\xda",
    "the folder does not exist"};

// 文件正被其他程序使用
inline constexpr Message kCauseHeld{
    "\xce\xc4\xbc\xfe\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3",
    "another program holds the file open"};

// 拒绝访问
inline constexpr Message kCauseAccessDenied{
    "\xbe\xdc\xbe\xf8\xb7\xc3\xce\xca",
    "access is denied"};

// 路径上有链接, 不会跟随它
inline constexpr Message kCauseLink{
    "\xc2\xb7\xbe\xb6\xc9\xcf\xd3\xd0\xc1\xb4\xbd\xd3" ", " "\xb2\xbb\xbb\xe1\xb8\xfa\xcb\xe6\xcb\xfc",
    "a link stands at that name or on its way, and it is not followed"};

// 磁盘已满
inline constexpr Message kCauseDiskFull{
    "\xb4\xc5\xc5\xcc\xd2\xd1\xc2\xfa",
    "the disk is full"};

// Windows错误{1}
inline constexpr Message kCauseWindowsError{
    "Windows" "\xb4\xed\xce\xf3" "{1}",
    "Windows error {1}"};

// Keil目录含有双引号, 百分号或控制字符: 它不能放入命令行
inline constexpr Message kReasonKeilUnsafe{
    "Keil" "\xc4\xbf\xc2\xbc\xba\xac\xd3\xd0\xcb\xab\xd2\xfd\xba\xc5" ", "
    "\xb0\xd9\xb7\xd6\xba\xc5\xbb\xf2\xbf\xd8\xd6\xc6\xd7\xd6\xb7\xfb" ": "
    "\xcb\xfc\xb2\xbb\xc4\xdc\xb7\xc5\xc8\xeb\xc3\xfc\xc1\xee\xd0\xd0",
    "the Keil folder holds a double quote, a percent sign or a control character: it is never put on a command line"};

// 注册表中没有Program Files文件夹
inline constexpr Message kReasonNoProgramFiles{
    "\xd7\xa2\xb2\xe1\xb1\xed\xd6\xd0\xc3\xbb\xd3\xd0" "Program Files" "\xce\xc4\xbc\xfe\xbc\xd0",
    "the Program Files folder is not in the registry"};

// {1}是链接
inline constexpr Message kReasonIsLink{
    "{1}" "\xca\xc7\xc1\xb4\xbd\xd3",
    "{1} is a link"};

// {1}所在的文件夹是链接
inline constexpr Message kReasonFolderIsLink{
    "{1}" "\xcb\xf9\xd4\xda\xb5\xc4\xce\xc4\xbc\xfe\xbc\xd0\xca\xc7\xc1\xb4\xbd\xd3",
    "the folder of {1} is a link"};

// {1}是文件夹
inline constexpr Message kReasonIsFolder{
    "{1}" "\xca\xc7\xce\xc4\xbc\xfe\xbc\xd0",
    "{1} is a folder"};

// 无法创建{1}: {2}
inline constexpr Message kReasonCannotMake{
    "\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8" "{1}: {2}",
    "{1} cannot be made: {2}"};

// 无法写入{1}: {2}
inline constexpr Message kReasonCannotWrite{
    "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb" "{1}: {2}",
    "{1} cannot be written: {2}"};

// 无法写入{1}: 无法放入安装包
inline constexpr Message kReasonCannotWriteProgram{
    "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb" "{1}: " "\xce\xde\xb7\xa8\xb7\xc5\xc8\xeb\xb0\xb2\xd7\xb0\xb0\xfc",
    "{1} cannot be written: the kit cannot be put into it"};

// 无法删除{1}: {2}
inline constexpr Message kReasonCannotDelete{
    "\xce\xde\xb7\xa8\xc9\xbe\xb3\xfd" "{1}: {2}",
    "{1} cannot be deleted: {2}"};

// 无法标记{1}在重启时删除
inline constexpr Message kReasonCannotMarkForDeletion{
    "\xce\xde\xb7\xa8\xb1\xea\xbc\xc7" "{1}" "\xd4\xda\xd6\xd8\xc6\xf4\xca\xb1\xc9\xbe\xb3\xfd",
    "{1} cannot be marked for deletion"};

// 无法读取{1}
inline constexpr Message kReasonCannotRead{
    "\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1" "{1}",
    "{1} cannot be read"};

// 程序文件不是正在运行的程序(运行开始后它被替换了)
inline constexpr Message kReasonReplaced{
    "\xb3\xcc\xd0\xf2\xce\xc4\xbc\xfe\xb2\xbb\xca\xc7\xd5\xfd\xd4\xda\xd4\xcb\xd0\xd0\xb5\xc4\xb3\xcc\xd0\xf2"
    "(" "\xd4\xcb\xd0\xd0\xbf\xaa\xca\xbc\xba\xf3\xcb\xfc\xb1\xbb\xcc\xe6\xbb\xbb\xc1\xcb" ")",
    "the program's file is not the program that runs (it was replaced since the run started)"};

// 注册表拒绝写入值
inline constexpr Message kReasonRegistryRefusedValue{
    "\xd7\xa2\xb2\xe1\xb1\xed\xbe\xdc\xbe\xf8\xd0\xb4\xc8\xeb\xd6\xb5",
    "the registry refused a value"};

// 注册表拒绝删除此项
inline constexpr Message kReasonRegistryRefused{
    "\xd7\xa2\xb2\xe1\xb1\xed\xbe\xdc\xbe\xf8\xc9\xbe\xb3\xfd\xb4\xcb\xcf\xee",
    "the registry refused"};

// 无法为{2}启动版本{1}保留的副本
inline constexpr Message kReasonNoKeptCopy{
    "\xce\xde\xb7\xa8\xce\xaa" "{2}" "\xc6\xf4\xb6\xaf\xb0\xe6\xb1\xbe" "{1}"
    "\xb1\xa3\xc1\xf4\xb5\xc4\xb8\xb1\xb1\xbe",
    "no kept copy of version {1} could be started for {2}"};

// 版本{1}保留的副本未能从{2}中移除驱动, 退出码{3}
inline constexpr Message kReasonKeptCopyFailed{
    "\xb0\xe6\xb1\xbe" "{1}" "\xb1\xa3\xc1\xf4\xb5\xc4\xb8\xb1\xb1\xbe\xce\xb4\xc4\xdc\xb4\xd3" "{2}"
    "\xd6\xd0\xd2\xc6\xb3\xfd\xc7\xfd\xb6\xaf" ", " "\xcd\xcb\xb3\xf6\xc2\xeb" "{3}",
    "the kept copy of version {1} did not take the driver out of {2}: exit code {3}"};

// 无法读取安装脚本CFG\Link_Info.ini
inline constexpr Message kReasonScriptUnreadable{
    "\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe" "CFG\\Link_Info.ini",
    "the install script CFG\\Link_Info.ini cannot be read"};

// 安装脚本CFG\Link_Info.ini不存在或无法读取
inline constexpr Message kReasonScriptMissing{
    "\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe" "CFG\\Link_Info.ini"
    "\xb2\xbb\xb4\xe6\xd4\xda\xbb\xf2\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1",
    "the install script CFG\\Link_Info.ini is missing or cannot be read"};

// 安装脚本CFG\Link_Info.ini是UTF-16编码: 请另存为UTF-8或ANSI
inline constexpr Message kReasonScriptUtf16{
    "\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe" "CFG\\Link_Info.ini" "\xca\xc7" "UTF-16" "\xb1\xe0\xc2\xeb" ": "
    "\xc7\xeb\xc1\xed\xb4\xe6\xce\xaa" "UTF-8" "\xbb\xf2" "ANSI",
    "the install script CFG\\Link_Info.ini is UTF-16: save it as UTF-8 or ANSI"};

// 脚本有链接节, 但DLL中没有可打包的文件
inline constexpr Message kReasonNoFileToPack{
    "\xbd\xc5\xb1\xbe\xd3\xd0\xc1\xb4\xbd\xd3\xbd\xda" ", " "\xb5\xab" "DLL"
    "\xd6\xd0\xc3\xbb\xd3\xd0\xbf\xc9\xb4\xf2\xb0\xfc\xb5\xc4\xce\xc4\xbc\xfe",
    "the script has a link section, but DLL holds no file to pack"};

// DLL\{1}是单文件安装包: 安装程序中不能再含有安装程序
inline constexpr Message kReasonSetupInSetup{
    "DLL\\{1}" "\xca\xc7\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc" ": "
    "\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xd6\xd0\xb2\xbb\xc4\xdc\xd4\xd9\xba\xac\xd3\xd0\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2",
    "DLL\\{1} is a one-file kit: a setup never ships inside a setup"};

// {1}位于安装包的DLL文件夹中
inline constexpr Message kReasonInsideDll{
    "{1}" "\xce\xbb\xd3\xda\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4" "DLL" "\xce\xc4\xbc\xfe\xbc\xd0\xd6\xd0",
    "{1} is inside the kit's DLL folder"};

// {1}是正在运行的程序
inline constexpr Message kReasonRunningProgram{
    "{1}" "\xca\xc7\xd5\xfd\xd4\xda\xd4\xcb\xd0\xd0\xb5\xc4\xb3\xcc\xd0\xf2",
    "{1} is the running program"};

// {1}是用来生成它的程序
inline constexpr Message kReasonBaseItself{
    "{1}" "\xca\xc7\xd3\xc3\xc0\xb4\xc9\xfa\xb3\xc9\xcb\xfc\xb5\xc4\xb3\xcc\xd0\xf2",
    "{1} is the program it is made of"};

// {1}不是Windows程序, 或其签名位于不允许的位置
inline constexpr Message kReasonNotAProgram{
    "{1}" "\xb2\xbb\xca\xc7" "Windows" "\xb3\xcc\xd0\xf2" ", "
    "\xbb\xf2\xc6\xe4\xc7\xa9\xc3\xfb\xce\xbb\xd3\xda\xb2\xbb\xd4\xca\xd0\xed\xb5\xc4\xce\xbb\xd6\xc3",
    "{1} is no Windows program, or its signature stands where none may"};

// 此程序不含安装包
inline constexpr Message kReasonNoKit{
    "\xb4\xcb\xb3\xcc\xd0\xf2\xb2\xbb\xba\xac\xb0\xb2\xd7\xb0\xb0\xfc",
    "this program holds no kit"};

// {1}已存在或无法创建
inline constexpr Message kReasonFolderNotNew{
    "{1}" "\xd2\xd1\xb4\xe6\xd4\xda\xbb\xf2\xce\xde\xb7\xa8\xb4\xb4\xbd\xa8",
    "{1} exists already or cannot be made"};

// "{1}"不是文件名
inline constexpr Message kNameNoFileName{
    "\"{1}\"" "\xb2\xbb\xca\xc7\xce\xc4\xbc\xfe\xc3\xfb",
    "\"{1}\" is no file name"};

// "{1}"含有文件名中不允许的字符
inline constexpr Message kNameForbiddenCharacter{
    "\"{1}\""
    "\xba\xac\xd3\xd0\xce\xc4\xbc\xfe\xc3\xfb\xd6\xd0\xb2\xbb\xd4\xca\xd0\xed\xb5\xc4\xd7\xd6\xb7\xfb",
    "\"{1}\" holds a character that no file name may hold"};

// "{1}"以点或空格结尾
inline constexpr Message kNameEndsInDot{
    "\"{1}\"" "\xd2\xd4\xb5\xe3\xbb\xf2\xbf\xd5\xb8\xf1\xbd\xe1\xce\xb2",
    "\"{1}\" ends in a dot or a blank"};

// "{1}"是设备名
inline constexpr Message kNameOfDevice{
    "\"{1}\"" "\xca\xc7\xc9\xe8\xb1\xb8\xc3\xfb",
    "\"{1}\" is the name of a device"};

// "{1}"和"{2}"在Windows看来是同一个名字
inline constexpr Message kNamesAlike{
    "\"{1}\"" "\xba\xcd" "\"{2}\"" "\xd4\xda" "Windows"
    "\xbf\xb4\xc0\xb4\xca\xc7\xcd\xac\xd2\xbb\xb8\xf6\xc3\xfb\xd7\xd6",
    "\"{1}\" and \"{2}\" are one name to Windows"};

//     {1}  {2}字节\n
inline constexpr Message kSizeLine{
    "    {1}  {2}" "\xd7\xd6\xbd\xda" "\n",
    "    {1}  {2} bytes\n"};

// 单文件安装包{1}:\n
inline constexpr Message kOneFileKitAt{
    "\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc" "{1}:\n",
    "one-file kit {1}:\n"};

// 警告: 
inline constexpr Message kWarning{
    "\xbe\xaf\xb8\xe6" ": ",
    "warning: "};

// 警告: 第{1}行: 
inline constexpr Message kWarningAtLine{
    "\xbe\xaf\xb8\xe6" ": " "\xb5\xda" "{1}" "\xd0\xd0" ": ",
    "warning: line {1}: "};

// 此行含有其他文字, 但仍被当作{1}; 注释中不可写出标记
inline constexpr Message kMarkerSpelledOut{
    "\xb4\xcb\xd0\xd0\xba\xac\xd3\xd0\xc6\xe4\xcb\xfb\xce\xc4\xd7\xd6" ", "
    "\xb5\xab\xc8\xd4\xb1\xbb\xb5\xb1\xd7\xf7" "{1}; "
    "\xd7\xa2\xca\xcd\xd6\xd0\xb2\xbb\xbf\xc9\xd0\xb4\xb3\xf6\xb1\xea\xbc\xc7",
    "this line acts as {1} although it holds other text; a comment must not spell a marker out"};

// 已忽略: 此行以"#"开头, 不是驱动条目
inline constexpr Message kLineStartsWithHash{
    "\xd2\xd1\xba\xf6\xc2\xd4" ": " "\xb4\xcb\xd0\xd0\xd2\xd4" "\"#\"" "\xbf\xaa\xcd\xb7" ", "
    "\xb2\xbb\xca\xc7\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf",
    "ignored: the line starts with \"#\", so it is no entry"};

// 已忽略: 没有"#"开始的标记, 此行不是驱动条目
inline constexpr Message kLineWithoutTag{
    "\xd2\xd1\xba\xf6\xc2\xd4" ": " "\xc3\xbb\xd3\xd0" "\"#\"" "\xbf\xaa\xca\xbc\xb5\xc4\xb1\xea\xbc\xc7" ", "
    "\xb4\xcb\xd0\xd0\xb2\xbb\xca\xc7\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf",
    "ignored: no \"#\" starts a tag, so the line is no entry"};

// 标记被截为{1}, 而不是{2}: 标记最多含有"#"前面的字符数加上连续的"#"
inline constexpr Message kTagCut{
    "\xb1\xea\xbc\xc7\xb1\xbb\xbd\xd8\xce\xaa" "{1}, " "\xb6\xf8\xb2\xbb\xca\xc7" "{2}: "
    "\xb1\xea\xbc\xc7\xd7\xee\xb6\xe0\xba\xac\xd3\xd0" "\"#\""
    "\xc7\xb0\xc3\xe6\xb5\xc4\xd7\xd6\xb7\xfb\xca\xfd\xbc\xd3\xc9\xcf\xc1\xac\xd0\xf8\xb5\xc4" "\"#\"",
    "the tag is cut to {1}, not {2}: a tag holds at most as many characters as stand in front of its \"#\" plus its run of \"#\""};

// 标记{1}是第{3}行标记{2}的前缀: 它也会找到那一行的条目
inline constexpr Message kTagIsPrefix{
    "\xb1\xea\xbc\xc7" "{1}" "\xca\xc7\xb5\xda" "{3}" "\xd0\xd0\xb1\xea\xbc\xc7" "{2}"
    "\xb5\xc4\xc7\xb0\xd7\xba" ": "
    "\xcb\xfc\xd2\xb2\xbb\xe1\xd5\xd2\xb5\xbd\xc4\xc7\xd2\xbb\xd0\xd0\xb5\xc4\xcc\xf5\xc4\xbf",
    "the tag {1} is a prefix of the tag {2} on line {3}: it also finds that line's entry"};

// [C51]中的行{1}
inline constexpr Message kC51Line{
    "[C51]" "\xd6\xd0\xb5\xc4\xd0\xd0" "{1}",
    "the [C51] line {1}"};

// [C51]节之后的行{1}
inline constexpr Message kLineAfterC51{
    "[C51]" "\xbd\xda\xd6\xae\xba\xf3\xb5\xc4\xd0\xd0" "{1}",
    "the line after [C51]'s section {1}"};

// 标记{1}也匹配{2}, 此行不会替换它
inline constexpr Message kTagAlsoMatchesKept{
    "\xb1\xea\xbc\xc7" "{1}" "\xd2\xb2\xc6\xa5\xc5\xe4" "{2}, "
    "\xb4\xcb\xd0\xd0\xb2\xbb\xbb\xe1\xcc\xe6\xbb\xbb\xcb\xfc",
    "the tag {1} also matches {2}, which this line would not replace"};

// 标记{1}也匹配{2}, 这是另一个条目, 此行会替换它
inline constexpr Message kTagAlsoMatchesReplaced{
    "\xb1\xea\xbc\xc7" "{1}" "\xd2\xb2\xc6\xa5\xc5\xe4" "{2}, "
    "\xd5\xe2\xca\xc7\xc1\xed\xd2\xbb\xb8\xf6\xcc\xf5\xc4\xbf" ", "
    "\xb4\xcb\xd0\xd0\xbb\xe1\xcc\xe6\xbb\xbb\xcb\xfc",
    "the tag {1} also matches {2}, another entry, which this line would replace"};

// 标记{1}也匹配{2}, 这是另一个条目, 此行会移除它
inline constexpr Message kTagAlsoMatchesRemoved{
    "\xb1\xea\xbc\xc7" "{1}" "\xd2\xb2\xc6\xa5\xc5\xe4" "{2}, "
    "\xd5\xe2\xca\xc7\xc1\xed\xd2\xbb\xb8\xf6\xcc\xf5\xc4\xbf" ", "
    "\xb4\xcb\xd0\xd0\xbb\xe1\xd2\xc6\xb3\xfd\xcb\xfc",
    "the tag {1} also matches {2}, another entry, which this line would remove"};

// 键{1}已被{2}使用
inline constexpr Message kKeyUsed{
    "\xbc\xfc" "{1}" "\xd2\xd1\xb1\xbb" "{2}" "\xca\xb9\xd3\xc3",
    "the key {1} is already used by {2}"};

// DLL\{1}是文件夹: 只有直接位于DLL中的文件才是驱动文件, 已跳过它
inline constexpr Message kDllSubfolder{
    "DLL\\{1}" "\xca\xc7\xce\xc4\xbc\xfe\xbc\xd0" ": " "\xd6\xbb\xd3\xd0\xd6\xb1\xbd\xd3\xce\xbb\xd3\xda"
    "DLL" "\xd6\xd0\xb5\xc4\xce\xc4\xbc\xfe\xb2\xc5\xca\xc7\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe" ", "
    "\xd2\xd1\xcc\xf8\xb9\xfd\xcb\xfc",
    "DLL\\{1} is a folder: only the files directly in DLL are driver files, it is passed over"};

// DLL文件夹中没有文件
inline constexpr Message kReasonNoDriverFile{
    "DLL" "\xce\xc4\xbc\xfe\xbc\xd0\xd6\xd0\xc3\xbb\xd3\xd0\xce\xc4\xbc\xfe",
    "the folder DLL holds no file"};

// DLL文件夹中没有文件: 不会复制任何文件
inline constexpr Message kNoDriverFile{
    "DLL" "\xce\xc4\xbc\xfe\xbc\xd0\xd6\xd0\xc3\xbb\xd3\xd0\xce\xc4\xbc\xfe" ": "
    "\xb2\xbb\xbb\xe1\xb8\xb4\xd6\xc6\xc8\xce\xba\xce\xce\xc4\xbc\xfe",
    "the folder DLL holds no file: nothing would be copied"};


// 没有文件夹{1}: 复制会失败
inline constexpr Message kNoBinFolder{
    "\xc3\xbb\xd3\xd0\xce\xc4\xbc\xfe\xbc\xd0" "{1}: " "\xb8\xb4\xd6\xc6\xbb\xe1\xca\xa7\xb0\xdc",
    "there is no folder {1}: the copy would fail"};

// 将复制到{1}:\n
inline constexpr Message kWouldCopyInto{
    "\xbd\xab\xb8\xb4\xd6\xc6\xb5\xbd" "{1}:\n",
    "would copy into {1}:\n"};

// {1}的版本是{2}, 比安装包中的{3}新\n
inline constexpr Message kNewerFileThere{
    "{1}" "\xb5\xc4\xb0\xe6\xb1\xbe\xca\xc7" "{2}, " "\xb1\xc8\xb0\xb2\xd7\xb0\xb0\xfc\xd6\xd0\xb5\xc4" "{3}" "\xd0\xc2" "\n",
    "{1} is version {2}, newer than the kit's {3}\n"};

// 此Keil目录中已安装的版本是{1}, 比本安装包的版本{2}新\n
inline constexpr Message kNewerKitListed{
    "\xb4\xcb" "Keil" "\xc4\xbf\xc2\xbc\xd6\xd0\xd2\xd1\xb0\xb2\xd7\xb0\xb5\xc4\xb0\xe6\xb1\xbe\xca\xc7" "{1}, "
    "\xb1\xc8\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xb0\xe6\xb1\xbe" "{2}" "\xd0\xc2" "\n",
    "version {1} is installed in this Keil folder, newer than this kit's {2}\n"};

// 未做任何改动; 要安装这个较旧的驱动, 请加 /force (登记的版本可能已过时, 例如驱动已被手动删除, 这时也用 /force)\n
inline constexpr Message kForceInstallsOlder{
    "\xce\xb4\xd7\xf6\xc8\xce\xba\xce\xb8\xc4\xb6\xaf" "; "
    "\xd2\xaa\xb0\xb2\xd7\xb0\xd5\xe2\xb8\xf6\xbd\xcf\xbe\xc9\xb5\xc4\xc7\xfd\xb6\xaf" ", " "\xc7\xeb\xbc\xd3" " /force ("
    "\xb5\xc7\xbc\xc7\xb5\xc4\xb0\xe6\xb1\xbe\xbf\xc9\xc4\xdc\xd2\xd1\xb9\xfd\xca\xb1" ", "
    "\xc0\xfd\xc8\xe7\xc7\xfd\xb6\xaf\xd2\xd1\xb1\xbb\xca\xd6\xb6\xaf\xc9\xbe\xb3\xfd" ", "
    "\xd5\xe2\xca\xb1\xd2\xb2\xd3\xc3" " /force)\n",
    "Nothing was changed; /force installs this older driver (also the way out when the listed version is out of "
    "date, as after a driver was removed by hand)\n"};

// {1}: 以较旧的版本{3}替换版本{2} (/force)\n
inline constexpr Message kDowngrading{
    "{1}: " "\xd2\xd4\xbd\xcf\xbe\xc9\xb5\xc4\xb0\xe6\xb1\xbe" "{3}" "\xcc\xe6\xbb\xbb\xb0\xe6\xb1\xbe" "{2} (/force)\n",
    "{1}: version {2} replaced by the older {3} (/force)\n"};

//   (较旧)
inline constexpr Message kListedOlder{
    "  (" "\xbd\xcf\xbe\xc9" ")",
    "  (older)"};

// 安装会被拒绝 (退出码 1638): 安装包的驱动比已安装的旧; /force 可强制安装
inline constexpr Message kWouldRefuseOlder{
    "\xb0\xb2\xd7\xb0\xbb\xe1\xb1\xbb\xbe\xdc\xbe\xf8" " (" "\xcd\xcb\xb3\xf6\xc2\xeb" " 1638): "
    "\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xc7\xfd\xb6\xaf\xb1\xc8\xd2\xd1\xb0\xb2\xd7\xb0\xb5\xc4\xbe\xc9" "; /force "
    "\xbf\xc9\xc7\xbf\xd6\xc6\xb0\xb2\xd7\xb0",
    "a run would be refused (exit code 1638): the kit's driver is older than the one installed; /force installs it"};

// 加 /force 时会用这个较旧的驱动替换较新的驱动\n
inline constexpr Message kWouldDowngrade{
    "\xbc\xd3" " /force "
    "\xca\xb1\xbb\xe1\xd3\xc3\xd5\xe2\xb8\xf6\xbd\xcf\xbe\xc9\xb5\xc4\xc7\xfd\xb6\xaf\xcc\xe6\xbb\xbb\xbd\xcf\xd0\xc2\xb5\xc4\xc7\xfd\xb6\xaf" "\n",
    "with /force the run would replace the newer driver with this older one\n"};


// 此链接段不会写入任何内容: 驱动文件不复制, TOOLS.INI不修改 (原因见下)\n
inline constexpr Message kSectionWritesNothing{
    "\xb4\xcb\xc1\xb4\xbd\xd3\xb6\xce\xb2\xbb\xbb\xe1\xd0\xb4\xc8\xeb\xc8\xce\xba\xce\xc4\xda\xc8\xdd" ": "
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xb2\xbb\xb8\xb4\xd6\xc6" ", TOOLS.INI" "\xb2\xbb\xd0\xde\xb8\xc4" " ("
    "\xd4\xad\xd2\xf2\xbc\xfb\xcf\xc2" ")\n",
    "this link section would write nothing: no driver file copied, TOOLS.INI not changed (see below)\n"};

// 选择{1}: 列出的{2}个能装入驱动的Keil目录中的最后一个 (可用 /keil= 指定其他目录)\n
inline constexpr Message kChoseOfSeveral{
    "\xd1\xa1\xd4\xf1" "{1}: " "\xc1\xd0\xb3\xf6\xb5\xc4" "{2}"
    "\xb8\xf6\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf\xb5\xc4" "Keil" "\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4\xd7\xee\xba\xf3\xd2\xbb\xb8\xf6"
    " (" "\xbf\xc9\xd3\xc3" " /keil= " "\xd6\xb8\xb6\xa8\xc6\xe4\xcb\xfb\xc4\xbf\xc2\xbc" ")\n",
    "chose {1}: the last listed of the {2} Keil folders that can take the driver (/keil= names another)\n"};

// 跳过{1}: {2}\n
inline constexpr Message kPassedOver{
    "\xcc\xf8\xb9\xfd" "{1}: {2}\n",
    "passed over {1}: {2}\n"};

// [{1}] {2}\n
inline constexpr Message kListKeil{
    "[{1}] {2}\n",
    "[{1}] {2}\n"};

//     来源: {1}\n
inline constexpr Message kListFoundBy{
    "    " "\xc0\xb4\xd4\xb4" ": {1}\n",
    "    found through: {1}\n"};

// 卸载列表中的记录 {1}
inline constexpr Message kSourceList{
    "\xd0\xb6\xd4\xd8\xc1\xd0\xb1\xed\xd6\xd0\xb5\xc4\xbc\xc7\xc2\xbc" " {1}",
    "the uninstall list's record {1}"};

// 键名不是其名称的卸载记录 {1}
inline constexpr Message kSourceOtherKeyEntry{
    "\xbc\xfc\xc3\xfb\xb2\xbb\xca\xc7\xc6\xe4\xc3\xfb\xb3\xc6\xb5\xc4\xd0\xb6\xd4\xd8\xbc\xc7\xc2\xbc" " {1}",
    "the uninstall entry whose key is not its name {1}"};

// Keil自己的注册表项 {1}
inline constexpr Message kSourceKeilKey{
    "Keil" "\xd7\xd4\xbc\xba\xb5\xc4\xd7\xa2\xb2\xe1\xb1\xed\xcf\xee" " {1}",
    "Keil's own key {1}"};

// 当前用户的卸载记录
inline constexpr Message kSourceUserEntry{
    "\xb5\xb1\xc7\xb0\xd3\xc3\xbb\xa7\xb5\xc4\xd0\xb6\xd4\xd8\xbc\xc7\xc2\xbc",
    "an uninstall entry of the current user"};

// 常用文件夹
inline constexpr Message kSourceUsualFolder{
    "\xb3\xa3\xd3\xc3\xce\xc4\xbc\xfe\xbc\xd0",
    "a usual folder"};

//     能装入驱动\n
inline constexpr Message kListCanTake{
    "    " "\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf" "\n",
    "    can take the driver\n"};

//     不能装入驱动: {1}\n
inline constexpr Message kListCannotTake{
    "    " "\xb2\xbb\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf" ": {1}\n",
    "    cannot take the driver: {1}\n"};

//     本安装包: 未安装\n
inline constexpr Message kListNotInstalled{
    "    " "\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc" ": " "\xce\xb4\xb0\xb2\xd7\xb0" "\n",
    "    this kit: not installed\n"};

//     本安装包: 已安装, 完整\n
inline constexpr Message kListWhole{
    "    " "\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc" ": " "\xd2\xd1\xb0\xb2\xd7\xb0" ", " "\xcd\xea\xd5\xfb" "\n",
    "    this kit: installed and whole\n"};

//     本安装包: 已安装其他版本\n
inline constexpr Message kListOtherVersion{
    "    " "\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc" ": " "\xd2\xd1\xb0\xb2\xd7\xb0\xc6\xe4\xcb\xfb\xb0\xe6\xb1\xbe" "\n",
    "    this kit: installed at another version\n"};

//     本安装包: 已损坏 ({1}), 再安装一次即可修复\n
inline constexpr Message kListDamaged{
    "    " "\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc" ": " "\xd2\xd1\xcb\xf0\xbb\xb5" " ({1}), " "\xd4\xd9\xb0\xb2\xd7\xb0\xd2\xbb\xb4\xce\xbc\xb4\xbf\xc9\xd0\xde\xb8\xb4" "\n",
    "    this kit: damaged ({1}); an install into it makes it whole\n"};

// A damaged folder that cannot take the driver: one state, with the reason
// and what would mend it.
//     本安装包: 已损坏 ({1}), 且此目录不能装入驱动: {2}; 在C51\BIN文件夹恢复之前无法修复\n
inline constexpr Message kListDamagedNoBin{
    "    " "\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc" ": " "\xd2\xd1\xcb\xf0\xbb\xb5" " ({1}), " "\xc7\xd2\xb4\xcb\xc4\xbf\xc2\xbc\xb2\xbb\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf" ": {2}; " "\xd4\xda" "C51\\BIN" "\xce\xc4\xbc\xfe\xbc\xd0\xbb\xd6\xb8\xb4\xd6\xae\xc7\xb0\xce\xde\xb7\xa8\xd0\xde\xb8\xb4" "\n",
    "    this kit: damaged ({1}), and the folder cannot take the driver: {2}; nothing can make it whole until its C51\\BIN folder is back\n"};

//     本安装包: 已损坏 ({1}), 且此目录不能装入驱动: {2}; 解决后再安装一次即可修复\n
inline constexpr Message kListDamagedCannotTake{
    "    " "\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc" ": " "\xd2\xd1\xcb\xf0\xbb\xb5" " ({1}), " "\xc7\xd2\xb4\xcb\xc4\xbf\xc2\xbc\xb2\xbb\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf" ": {2}; " "\xbd\xe2\xbe\xf6\xba\xf3\xd4\xd9\xb0\xb2\xd7\xb0\xd2\xbb\xb4\xce\xbc\xb4\xbf\xc9\xd0\xde\xb8\xb4" "\n",
    "    this kit: damaged ({1}), and the folder cannot take the driver: {2}; once that is mended, an install makes it whole\n"};

// 有条目没有文件
inline constexpr Message kDamageLinesWithoutFiles{
    "\xd3\xd0\xcc\xf5\xc4\xbf\xc3\xbb\xd3\xd0\xce\xc4\xbc\xfe",
    "lines without files"};

// 有文件没有条目
inline constexpr Message kDamageFilesWithoutLines{
    "\xd3\xd0\xce\xc4\xbc\xfe\xc3\xbb\xd3\xd0\xcc\xf5\xc4\xbf",
    "files without lines"};

//     安装包的卸载信息列出了此目录, 版本{1}\n
inline constexpr Message kListListed{
    "    " "\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xd0\xb6\xd4\xd8\xd0\xc5\xcf\xa2\xc1\xd0\xb3\xf6\xc1\xcb\xb4\xcb\xc4\xbf\xc2\xbc" ", " "\xb0\xe6\xb1\xbe" "{1}\n",
    "    the kit's entry lists it, version {1}\n"};

//     安装包的卸载信息没有列出此目录\n
inline constexpr Message kListNotListed{
    "    " "\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xd0\xb6\xd4\xd8\xd0\xc5\xcf\xa2\xc3\xbb\xd3\xd0\xc1\xd0\xb3\xf6\xb4\xcb\xc4\xbf\xc2\xbc" "\n",
    "    the kit's entry does not list it\n"};

//     不带参数运行时会选择此目录: {1}\n
inline constexpr Message kListChosen{
    "    " "\xb2\xbb\xb4\xf8\xb2\xce\xca\xfd\xd4\xcb\xd0\xd0\xca\xb1\xbb\xe1\xd1\xa1\xd4\xf1\xb4\xcb\xc4\xbf\xc2\xbc" ": {1}\n",
    "    a plain run would choose it: {1}\n"};

// 未完成: {1} ({2})\n
inline constexpr Message kAllNotDone{
    "\xce\xb4\xcd\xea\xb3\xc9" ": {1} ({2})\n",
    "not done: {1} ({2})\n"};

// 已完成: {1}\n
inline constexpr Message kAllDone{
    "\xd2\xd1\xcd\xea\xb3\xc9" ": {1}\n",
    "done: {1}\n"};

// 失败
inline constexpr Message kWordFailed{
    "\xca\xa7\xb0\xdc",
    "failed"};

// 被占用
inline constexpr Message kWordBusy{
    "\xb1\xbb\xd5\xbc\xd3\xc3",
    "busy"};

// 已有较新版本
inline constexpr Message kWordNewer{
    "\xd2\xd1\xd3\xd0\xbd\xcf\xd0\xc2\xb0\xe6\xb1\xbe",
    "a newer version is there"};

// 没有能装入驱动的Keil目录\n
inline constexpr Message kNoKeilTakes{
    "\xc3\xbb\xd3\xd0\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf\xb5\xc4" "Keil" "\xc4\xbf\xc2\xbc" "\n",
    "No Keil folder can take the driver\n"};

// 装入哪一个? 输入编号, A表示全部, 直接回车选择[{1}]: 
inline constexpr Message kAskWhich{
    "\xd7\xb0\xc8\xeb\xc4\xc4\xd2\xbb\xb8\xf6" "? " "\xca\xe4\xc8\xeb\xb1\xe0\xba\xc5" ", A" "\xb1\xed\xca\xbe\xc8\xab\xb2\xbf" ", " "\xd6\xb1\xbd\xd3\xbb\xd8\xb3\xb5\xd1\xa1\xd4\xf1" "[{1}]: ",
    "Which one? A number, A for all, Enter for [{1}]: "};

// 请输入1到{1}的编号, A表示全部, 或直接回车选择[{2}]\n
inline constexpr Message kAnswerTakes{
    "\xc7\xeb\xca\xe4\xc8\xeb" "1" "\xb5\xbd" "{1}" "\xb5\xc4\xb1\xe0\xba\xc5" ", A" "\xb1\xed\xca\xbe\xc8\xab\xb2\xbf" ", " "\xbb\xf2\xd6\xb1\xbd\xd3\xbb\xd8\xb3\xb5\xd1\xa1\xd4\xf1" "[{2}]\n",
    "Type a number from 1 to {1}, A for all, or Enter for [{2}]\n"};


// 列出的最后一个能装入驱动的记录
inline constexpr Message kRuleRecordTakes{
    "\xc1\xd0\xb3\xf6\xb5\xc4\xd7\xee\xba\xf3\xd2\xbb\xb8\xf6\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf\xb5\xc4\xbc\xc7\xc2\xbc",
    "the last listed record that can take the driver"};

// 列出的记录都不能装入驱动: 在别处找到的能装入驱动的目录
inline constexpr Message kRuleElsewhereTakes{
    "\xc1\xd0\xb3\xf6\xb5\xc4\xbc\xc7\xc2\xbc\xb6\xbc\xb2\xbb\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf" ": "
    "\xd4\xda\xb1\xf0\xb4\xa6\xd5\xd2\xb5\xbd\xb5\xc4\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf\xb5\xc4\xc4\xbf\xc2\xbc",
    "no listed record can take the driver: one found elsewhere that can"};

// 没有能装入驱动的目录: 列出的最后一个有C51\BIN的记录
inline constexpr Message kRuleRecordWithBin{
    "\xc3\xbb\xd3\xd0\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf\xb5\xc4\xc4\xbf\xc2\xbc" ": "
    "\xc1\xd0\xb3\xf6\xb5\xc4\xd7\xee\xba\xf3\xd2\xbb\xb8\xf6\xd3\xd0" "C51\\BIN" "\xb5\xc4\xbc\xc7\xc2\xbc",
    "none can take the driver: the last listed record that holds C51\\BIN"};

// 列出的记录都没有C51\BIN: 在别处找到的有C51\BIN的目录
inline constexpr Message kRuleElsewhereWithBin{
    "\xc1\xd0\xb3\xf6\xb5\xc4\xbc\xc7\xc2\xbc\xb6\xbc\xc3\xbb\xd3\xd0" "C51\\BIN: "
    "\xd4\xda\xb1\xf0\xb4\xa6\xd5\xd2\xb5\xbd\xb5\xc4\xd3\xd0" "C51\\BIN" "\xb5\xc4\xc4\xbf\xc2\xbc",
    "no listed record holds C51\\BIN: one found elsewhere that does"};

// 列出的最后一个记录
inline constexpr Message kRuleLastRecord{
    "\xc1\xd0\xb3\xf6\xb5\xc4\xd7\xee\xba\xf3\xd2\xbb\xb8\xf6\xbc\xc7\xc2\xbc",
    "the last listed record"};

// 没有C51\BIN文件夹
inline constexpr Message kFitNoBin{
    "\xc3\xbb\xd3\xd0" "C51\\BIN" "\xce\xc4\xbc\xfe\xbc\xd0",
    "no C51\\BIN folder"};

// 没有TOOLS.INI
inline constexpr Message kFitNoToolsIni{
    "\xc3\xbb\xd3\xd0" "TOOLS.INI",
    "no TOOLS.INI"};

// 链接段有条目在其TOOLS.INI中找不到位置 (没有[C51]段或TDRV行)
inline constexpr Message kFitNoPlace{
    "\xc1\xb4\xbd\xd3\xb6\xce\xd3\xd0\xcc\xf5\xc4\xbf\xd4\xda\xc6\xe4" "TOOLS.INI"
    "\xd6\xd0\xd5\xd2\xb2\xbb\xb5\xbd\xce\xbb\xd6\xc3" " (" "\xc3\xbb\xd3\xd0" "[C51]" "\xb6\xce\xbb\xf2" "TDRV" "\xd0\xd0" ")",
    "an entry of the link section finds no place in its TOOLS.INI (no [C51] section or TDRV line)"};

// 其TOOLS.INI无法读取
inline constexpr Message kFitUnreadable{
    "\xc6\xe4" "TOOLS.INI" "\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1",
    "its TOOLS.INI cannot be read"};

//   (正被其他程序打开: 无法替换)\n
inline constexpr Message kListedHeld{
    "  (" "\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xb4\xf2\xbf\xaa" ": "
    "\xce\xde\xb7\xa8\xcc\xe6\xbb\xbb" ")\n",
    "  (held open by another program: cannot be replaced)\n"};

//   (新文件)\n
inline constexpr Message kListedNew{
    "  (" "\xd0\xc2\xce\xc4\xbc\xfe" ")\n",
    "  (new)\n"};

//   (已有相同内容的文件: 保持不变)\n
inline constexpr Message kListedSame{
    "  (" "\xd2\xd1\xd3\xd0\xcf\xe0\xcd\xac\xc4\xda\xc8\xdd\xb5\xc4\xce\xc4\xbc\xfe" ": "
    "\xb1\xa3\xb3\xd6\xb2\xbb\xb1\xe4" ")\n",
    "  (the same bytes are there: left as it is)\n"};

//   (替换已有文件)\n
inline constexpr Message kListedReplaces{
    "  (" "\xcc\xe6\xbb\xbb\xd2\xd1\xd3\xd0\xce\xc4\xbc\xfe" ")\n",
    "  (replaces the file there)\n"};

// {1}正被其他程序打开: 安装会在复制前停止; 请先关闭它(Keil uVision)
inline constexpr Message kHeldBeforeCopy{
    "{1}" "\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xb4\xf2\xbf\xaa" ": "
    "\xb0\xb2\xd7\xb0\xbb\xe1\xd4\xda\xb8\xb4\xd6\xc6\xc7\xb0\xcd\xa3\xd6\xb9" "; "
    "\xc7\xeb\xcf\xc8\xb9\xd8\xb1\xd5\xcb\xfc" "(Keil uVision)",
    "{1} is held open by another program: an install would stop before the copy; close it (Keil uVision) first"};

// 没有{1}: 不会写入任何内容
inline constexpr Message kNoToolsIniThere{
    "\xc3\xbb\xd3\xd0" "{1}: " "\xb2\xbb\xbb\xe1\xd0\xb4\xc8\xeb\xc8\xce\xba\xce\xc4\xda\xc8\xdd",
    "there is no {1}: nothing would be written there"};

// 无法读取{1}: 不会更新它
inline constexpr Message kToolsIniUnreadable{
    "\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1" "{1}: " "\xb2\xbb\xbb\xe1\xb8\xfc\xd0\xc2\xcb\xfc",
    "cannot read {1}: it would not be updated"};

// 第{1}行的{2}, {3}:\n
inline constexpr Message kSectionAtLine{
    "\xb5\xda" "{1}" "\xd0\xd0\xb5\xc4" "{2}, {3}:\n",
    "{2} at line {1}, {3}:\n"};

// 打印节
inline constexpr Message kPrintSection{
    "\xb4\xf2\xd3\xa1\xbd\xda",
    "print section"};

// 链接节
inline constexpr Message kLinkSection{
    "\xc1\xb4\xbd\xd3\xbd\xda",
    "link section"};

// 移除节
inline constexpr Message kRemoveSection{
    "\xd2\xc6\xb3\xfd\xbd\xda",
    "remove section"};

// 安装包节
inline constexpr Message kKitSection{
    "\xb0\xb2\xd7\xb0\xb0\xfc\xbd\xda",
    "kit section"};

// 没有改动, 只有行尾: 每行都会以CR LF结尾\n
inline constexpr Message kNoChangeButLineEnds{
    "\xc3\xbb\xd3\xd0\xb8\xc4\xb6\xaf" ", " "\xd6\xbb\xd3\xd0\xd0\xd0\xce\xb2" ": "
    "\xc3\xbf\xd0\xd0\xb6\xbc\xbb\xe1\xd2\xd4" "CR LF" "\xbd\xe1\xce\xb2" "\n",
    "no change but line ends: every line would end in CR LF\n"};

// --- TOOLS.INI 修改前\n
// +++ TOOLS.INI 修改后\n
inline constexpr Message kDiffHeader{
    "--- TOOLS.INI " "\xd0\xde\xb8\xc4\xc7\xb0" "\n"
    "+++ TOOLS.INI " "\xd0\xde\xb8\xc4\xba\xf3" "\n",
    "--- TOOLS.INI before\n"
    "+++ TOOLS.INI after\n"};

// 没有改动\n
inline constexpr Message kNoChange{
    "\xc3\xbb\xd3\xd0\xb8\xc4\xb6\xaf" "\n",
    "no change\n"};

// 链接节之前的移除节不起作用
inline constexpr Message kRemoveBeforeLink{
    "\xc1\xb4\xbd\xd3\xbd\xda\xd6\xae\xc7\xb0\xb5\xc4\xd2\xc6\xb3\xfd\xbd\xda\xb2\xbb\xc6\xf0\xd7\xf7\xd3\xc3",
    "a remove section before any link section does nothing"};

// 此条目不会写入: TOOLS.INI中"[C51]"及其后(标记块之外)没有含有其标记或"TDRV"的行
inline constexpr Message kEntryWithoutPlace{
    "\xb4\xcb\xcc\xf5\xc4\xbf\xb2\xbb\xbb\xe1\xd0\xb4\xc8\xeb" ": TOOLS.INI" "\xd6\xd0" "\"[C51]\""
    "\xbc\xb0\xc6\xe4\xba\xf3" "(" "\xb1\xea\xbc\xc7\xbf\xe9\xd6\xae\xcd\xe2" ")"
    "\xc3\xbb\xd3\xd0\xba\xac\xd3\xd0\xc6\xe4\xb1\xea\xbc\xc7\xbb\xf2" "\"TDRV\"" "\xb5\xc4\xd0\xd0",
    "the entry would not be written: TOOLS.INI has no line at or after \"[C51]\", outside marker blocks, that holds its tag or \"TDRV\""};

// 只有第一个安装包节有效: 已跳过此节
inline constexpr Message kOnlyFirstKitSection{
    "\xd6\xbb\xd3\xd0\xb5\xda\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xbd\xda\xd3\xd0\xd0\xa7" ": "
    "\xd2\xd1\xcc\xf8\xb9\xfd\xb4\xcb\xbd\xda",
    "only the first kit section counts: this one is passed over"};

// {1}不是安装包节的键(Name, Publisher, Version, Language): 已跳过
inline constexpr Message kUnknownKitKey{
    "{1}" "\xb2\xbb\xca\xc7\xb0\xb2\xd7\xb0\xb0\xfc\xbd\xda\xb5\xc4\xbc\xfc"
    "(Name, Publisher, Version, Language): " "\xd2\xd1\xcc\xf8\xb9\xfd",
    "{1} is no key of a kit section (Name, Publisher, Version, Language): it is passed over"};

// {1}的值含有控制字符或超过{2}个字符: 已跳过
inline constexpr Message kBadKitValue{
    "{1}" "\xb5\xc4\xd6\xb5\xba\xac\xd3\xd0\xbf\xd8\xd6\xc6\xd7\xd6\xb7\xfb\xbb\xf2\xb3\xac\xb9\xfd" "{2}"
    "\xb8\xf6\xd7\xd6\xb7\xfb" ": " "\xd2\xd1\xcc\xf8\xb9\xfd",
    "the value of {1} holds a control character or more than {2} characters: it is passed over"};

// Language的值{1}不是zh, en或auto: 已跳过
inline constexpr Message kUnknownLanguage{
    "Language" "\xb5\xc4\xd6\xb5" "{1}" "\xb2\xbb\xca\xc7" "zh, en" "\xbb\xf2" "auto: "
    "\xd2\xd1\xcc\xf8\xb9\xfd",
    "the value {1} of Language is none of zh, en and auto: it is passed over"};

// {1}= 出现了{2}次: 运行时使用最后一个值{3}
inline constexpr Message kKitKeyRepeated{
    "{1}= " "\xb3\xf6\xcf\xd6\xc1\xcb" "{2}" "\xb4\xce" ": " "\xd4\xcb\xd0\xd0\xca\xb1\xca\xb9\xd3\xc3\xd7\xee\xba\xf3\xd2\xbb\xb8\xf6\xd6\xb5" "{3}",
    "{1}= is given {2} times: the run takes the last one, {3}"};

// 安装包节没有给出Name=: 此安装包不会登记
inline constexpr Message kKitWithoutName{
    "\xb0\xb2\xd7\xb0\xb0\xfc\xbd\xda\xc3\xbb\xd3\xd0\xb8\xf8\xb3\xf6" "Name=: "
    "\xb4\xcb\xb0\xb2\xd7\xb0\xb0\xfc\xb2\xbb\xbb\xe1\xb5\xc7\xbc\xc7",
    "the kit section gives no Name=: the kit registers nothing"};

// 没有DLL文件夹: 无法确定安装包的文件
inline constexpr Message kNoDllToTell{
    "\xc3\xbb\xd3\xd0" "DLL" "\xce\xc4\xbc\xfe\xbc\xd0" ": "
    "\xce\xde\xb7\xa8\xc8\xb7\xb6\xa8\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xce\xc4\xbc\xfe",
    "there is no folder DLL: the files of the kit cannot be told"};

// 安装包在{1}中的文件:\n
inline constexpr Message kKitFilesIn{
    "\xb0\xb2\xd7\xb0\xb0\xfc\xd4\xda" "{1}" "\xd6\xd0\xb5\xc4\xce\xc4\xbc\xfe" ":\n",
    "the kit's files in {1}:\n"};

//     不存在: {1}\n
inline constexpr Message kNotThere{
    "    " "\xb2\xbb\xb4\xe6\xd4\xda" ": {1}\n",
    "    not there: {1}\n"};

//     将删除{1}\n
inline constexpr Message kWouldDelete{
    "    " "\xbd\xab\xc9\xbe\xb3\xfd" "{1}\n",
    "    would delete {1}\n"};

//     将保留{1}: 内容与安装包的不同\n
inline constexpr Message kWouldKeep{
    "    " "\xbd\xab\xb1\xa3\xc1\xf4" "{1}: "
    "\xc4\xda\xc8\xdd\xd3\xeb\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xb2\xbb\xcd\xac" "\n",
    "    would keep {1}: its bytes differ from the kit's\n"};

//     无法比较{1}: 不会删除它\n
inline constexpr Message kCannotCompare{
    "    " "\xce\xde\xb7\xa8\xb1\xc8\xbd\xcf" "{1}: " "\xb2\xbb\xbb\xe1\xc9\xbe\xb3\xfd\xcb\xfc" "\n",
    "    cannot compare {1}: it would not be deleted\n"};

// 行{1}含有此节的标记, 但不是此节的行: 它也会被移除
inline constexpr Message kAlsoTakenOut{
    "\xd0\xd0" "{1}" "\xba\xac\xd3\xd0\xb4\xcb\xbd\xda\xb5\xc4\xb1\xea\xbc\xc7" ", "
    "\xb5\xab\xb2\xbb\xca\xc7\xb4\xcb\xbd\xda\xb5\xc4\xd0\xd0" ": "
    "\xcb\xfc\xd2\xb2\xbb\xe1\xb1\xbb\xd2\xc6\xb3\xfd",
    "the line {1} holds one of this section's tags but is none of its lines: it would be taken out too"};

// {1}是指向别处的链接: 为安全起见, 运行不会向此Keil安装写入任何内容
inline constexpr Message kLinkElsewhere{
    "{1}" "\xca\xc7\xd6\xb8\xcf\xf2\xb1\xf0\xb4\xa6\xb5\xc4\xc1\xb4\xbd\xd3" ": "
    "\xce\xaa\xb0\xb2\xc8\xab\xc6\xf0\xbc\xfb" ", " "\xd4\xcb\xd0\xd0\xb2\xbb\xbb\xe1\xcf\xf2\xb4\xcb" "Keil"
    "\xb0\xb2\xd7\xb0\xd0\xb4\xc8\xeb\xc8\xce\xba\xce\xc4\xda\xc8\xdd",
    "{1} is a link that points elsewhere: for safety a run would write nothing to this Keil installation"};

// 脚本中没有任何节: 运行不会做任何事
inline constexpr Message kNoSection{
    "\xbd\xc5\xb1\xbe\xd6\xd0\xc3\xbb\xd3\xd0\xc8\xce\xba\xce\xbd\xda" ": "
    "\xd4\xcb\xd0\xd0\xb2\xbb\xbb\xe1\xd7\xf6\xc8\xce\xba\xce\xca\xc2",
    "the script has no section: a run does nothing"};

// {1}位于第{2}行开始的{3}中, 该节在它之前没有结束行: 它{4}
inline constexpr Message kMarkerInsideSection{
    "{1}" "\xce\xbb\xd3\xda\xb5\xda" "{2}" "\xd0\xd0\xbf\xaa\xca\xbc\xb5\xc4" "{3}" "\xd6\xd0" ", "
    "\xb8\xc3\xbd\xda\xd4\xda\xcb\xfc\xd6\xae\xc7\xb0\xc3\xbb\xd3\xd0\xbd\xe1\xca\xf8\xd0\xd0" ": " "\xcb\xfc"
    "{4}",
    "{1} stands inside the {3} begun at line {2}, which has no end line before it: it is {4}"};

// 被当作文字打印
inline constexpr Message kReadAsText{
    "\xb1\xbb\xb5\xb1\xd7\xf7\xce\xc4\xd7\xd6\xb4\xf2\xd3\xa1",
    "printed as text"};

// 被当作安装包信息的一行读取
inline constexpr Message kReadAsKitLine{
    "\xb1\xbb\xb5\xb1\xd7\xf7\xb0\xb2\xd7\xb0\xb0\xfc\xd0\xc5\xcf\xa2\xb5\xc4\xd2\xbb\xd0\xd0\xb6\xc1\xc8\xa1",
    "read as a line of the kit's name"};

// 被当作驱动条目读取
inline constexpr Message kReadAsEntry{
    "\xb1\xbb\xb5\xb1\xd7\xf7\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf\xb6\xc1\xc8\xa1",
    "read as an entry"};

// Keil目录含有双引号, 百分号或控制字符: 不会登记此安装包
inline constexpr Message kKeilFolderUnsafeToRegister{
    "Keil" "\xc4\xbf\xc2\xbc\xba\xac\xd3\xd0\xcb\xab\xd2\xfd\xba\xc5" ", "
    "\xb0\xd9\xb7\xd6\xba\xc5\xbb\xf2\xbf\xd8\xd6\xc6\xd7\xd6\xb7\xfb" ": "
    "\xb2\xbb\xbb\xe1\xb5\xc7\xbc\xc7\xb4\xcb\xb0\xb2\xd7\xb0\xb0\xfc",
    "the Keil folder holds a double quote, a percent sign or a control character: the kit would not be registered"};

// 将合并条目{1}, 用于{2}\n
inline constexpr Message kWouldFoldIn{
    "\xbd\xab\xba\xcf\xb2\xa2\xcc\xf5\xc4\xbf" "{1}, " "\xd3\xc3\xd3\xda" "{2}\n",
    "would fold in the entry {1} for {2}\n"};

// {1}没有列出Keil目录\n
inline constexpr Message kListsNoFolder{
    "{1}" "\xc3\xbb\xd3\xd0\xc1\xd0\xb3\xf6" "Keil" "\xc4\xbf\xc2\xbc" "\n",
    "{1} lists no Keil folder\n"};

// {1}列出{2}个Keil目录:
inline constexpr Message kListsFolders{
    "{1}" "\xc1\xd0\xb3\xf6" "{2}" "\xb8\xf6" "Keil" "\xc4\xbf\xc2\xbc" ":",
    "{1} lists {2}:"};

// 将从列表中移除{1}, 列表为空时移除条目和保留的副本\n
inline constexpr Message kWouldTakeOutOfList{
    "\xbd\xab\xb4\xd3\xc1\xd0\xb1\xed\xd6\xd0\xd2\xc6\xb3\xfd" "{1}, "
    "\xc1\xd0\xb1\xed\xce\xaa\xbf\xd5\xca\xb1\xd2\xc6\xb3\xfd\xcc\xf5\xc4\xbf\xba\xcd\xb1\xa3\xc1\xf4\xb5\xc4\xb8\xb1\xb1\xbe"
    "\n",
    "would take {1} out of the list, and remove the entry and the kept copies when the list is empty\n"};

// 将在"应用和功能"中登记: {1}, 显示为{2}\n
inline constexpr Message kWouldRegister{
    "\xbd\xab\xd4\xda" "\"" "\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc" "\"" "\xd6\xd0\xb5\xc7\xbc\xc7"
    ": {1}, " "\xcf\xd4\xca\xbe\xce\xaa" "{2}\n",
    "would register in Apps & features: {1}, shown as {2}\n"};

// /repair: 已完整, 无需修复: {1}\n
inline constexpr Message kRepairWhole{
    "\xd2\xd1\xcd\xea\xd5\xfb" ", " "\xce\xde\xd0\xe8\xd0\xde\xb8\xb4" ": {1}\n",
    "whole already, nothing to repair: {1}\n"};

// 无法修复{1}: {2}\n
inline constexpr Message kRepairCannot{
    "\xce\xde\xb7\xa8\xd0\xde\xb8\xb4" "{1}: {2}\n",
    "cannot repair {1}: {2}\n"};

//     把它从登记中去掉: /uninstall "/keil={1}"\n
inline constexpr Message kDropGoneFolder{
    "    " "\xb0\xd1\xcb\xfc\xb4\xd3\xb5\xc7\xbc\xc7\xd6\xd0\xc8\xa5\xb5\xf4" ": /uninstall \"/keil={1}\"\n",
    "    to take it off the entry: /uninstall \"/keil={1}\"\n"};

// 文件夹已不存在
inline constexpr Message kReasonFolderGone{
    "\xce\xc4\xbc\xfe\xbc\xd0\xd2\xd1\xb2\xbb\xb4\xe6\xd4\xda",
    "the folder is gone"};

// 此安装包的登记中没有任何Keil目录, 无可修复\n
inline constexpr Message kNothingToRepair{
    "\xb4\xcb\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xb5\xc7\xbc\xc7\xd6\xd0\xc3\xbb\xd3\xd0\xc8\xce\xba\xce" "Keil"
    "\xc4\xbf\xc2\xbc" ", " "\xce\xde\xbf\xc9\xd0\xde\xb8\xb4" "\n",
    "the kit's entry lists no Keil folder: nothing to repair\n"};

// 此安装包的登记中没有这个Keil目录:
inline constexpr Message kRepairNotListed{
    "\xb4\xcb\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xb5\xc7\xbc\xc7\xd6\xd0\xc3\xbb\xd3\xd0\xd5\xe2\xb8\xf6" "Keil"
    "\xc4\xbf\xc2\xbc" ":",
    "The kit's entry does not list this Keil folder: "};

// 将由版本{1}的副本修复{2}\n
inline constexpr Message kWouldRepairWithCopy{
    "\xbd\xab\xd3\xc9\xb0\xe6\xb1\xbe" "{1}" "\xb5\xc4\xb8\xb1\xb1\xbe\xd0\xde\xb8\xb4" "{2}\n",
    "would repair {2} with the kept copy of version {1}\n"};

//     /repair 可将其修复\n
inline constexpr Message kListRepairable{
    "    /repair " "\xbf\xc9\xbd\xab\xc6\xe4\xd0\xde\xb8\xb4" "\n",
    "    /repair makes it whole\n"};

// 将列出{1}|{2}\n
inline constexpr Message kWouldList{
    "\xbd\xab\xc1\xd0\xb3\xf6" "{1}|{2}\n",
    "would list {1}|{2}\n"};

// 将保留安装包的副本: {1}\n
inline constexpr Message kWouldKeepCopy{
    "\xbd\xab\xb1\xa3\xc1\xf4\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xb8\xb1\xb1\xbe" ": {1}\n",
    "would keep a copy of the kit as {1}\n"};

// (注册表中没有Program Files文件夹)
inline constexpr Message kNoProgramFilesShown{
    "(" "\xd7\xa2\xb2\xe1\xb1\xed\xd6\xd0\xc3\xbb\xd3\xd0" "Program Files" "\xce\xc4\xbc\xfe\xbc\xd0" ")",
    "(no Program Files folder in the registry)"};

// LinkSetup按安装脚本的要求, 把调试器的驱动安装到Keil C51中\n
inline constexpr Message kUsageIntro{
    "LinkSetup" "\xb0\xb4\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe\xb5\xc4\xd2\xaa\xc7\xf3" ", "
    "\xb0\xd1\xb5\xf7\xca\xd4\xc6\xf7\xb5\xc4\xc7\xfd\xb6\xaf\xb0\xb2\xd7\xb0\xb5\xbd" "Keil C51" "\xd6\xd0"
    "\n",
    "LinkSetup installs a debug adapter's driver into Keil C51, as its install script says.\n"};

// 本程序自带安装包: 安装脚本和驱动文件都在程序内\n
inline constexpr Message kUsageOneFileKit{
    "\xb1\xbe\xb3\xcc\xd0\xf2\xd7\xd4\xb4\xf8\xb0\xb2\xd7\xb0\xb0\xfc" ": "
    "\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe\xba\xcd\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xb6\xbc\xd4\xda\xb3\xcc\xd0\xf2\xc4\xda"
    "\n",
    "This program holds its kit inside itself: the script and the driver files.\n"};

// 安装包是工作目录中的CFG\Link_Info.ini和DLL\中的文件,\n
// 工作目录中没有时, 使用程序所在目录中的\n
inline constexpr Message kUsageFolderKit{
    "\xb0\xb2\xd7\xb0\xb0\xfc\xca\xc7\xb9\xa4\xd7\xf7\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4" "CFG\\Link_Info.ini"
    "\xba\xcd" "DLL\\" "\xd6\xd0\xb5\xc4\xce\xc4\xbc\xfe" ",\n"
    "\xb9\xa4\xd7\xf7\xc4\xbf\xc2\xbc\xd6\xd0\xc3\xbb\xd3\xd0\xca\xb1" ", "
    "\xca\xb9\xd3\xc3\xb3\xcc\xd0\xf2\xcb\xf9\xd4\xda\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4" "\n",
    "The kit is CFG\\Link_Info.ini and the files of DLL\\ in the working directory,\n"
    "or beside the program when the working directory holds none.\n"};

// The usage text, line by line: each command and option has its line, in
// the order of the command table.

//   (无参数)          安装, 然后等待按键\n
inline constexpr Message kUsageInstall{
    "  (" "\xce\xde\xb2\xce\xca\xfd" ")          " "\xb0\xb2\xd7\xb0" ", "
    "\xc8\xbb\xba\xf3\xb5\xc8\xb4\xfd\xb0\xb4\xbc\xfc" "\n",
    "  (no argument)     install, then wait for a key\n"};

//   /S                安装, 不询问, 不暂停\n
inline constexpr Message kUsageUnattended{
    "  /S                " "\xb0\xb2\xd7\xb0" ", " "\xb2\xbb\xd1\xaf\xce\xca" ", " "\xb2\xbb\xd4\xdd\xcd\xa3"
    "\n",
    "  /S                install without asking or pausing\n"};

//   /check            显示安装会做什么, 不做任何改动 (退出码 0: 正常, 1: 有警告, 2: 没有Keil)\n
inline constexpr Message kUsageCheck{
    "  /check            " "\xcf\xd4\xca\xbe\xb0\xb2\xd7\xb0\xbb\xe1\xd7\xf6\xca\xb2\xc3\xb4" ", "
    "\xb2\xbb\xd7\xf6\xc8\xce\xba\xce\xb8\xc4\xb6\xaf" " (" "\xcd\xcb\xb3\xf6\xc2\xeb" " 0: "
    "\xd5\xfd\xb3\xa3" ", 1: " "\xd3\xd0\xbe\xaf\xb8\xe6" ", 2: " "\xc3\xbb\xd3\xd0" "Keil)\n",
    "  /check            show what an install would do, change nothing (exit 0: fine, 1: warnings, 2: no Keil)\n"};

//   /uninstall        移除本安装包装入的内容 (与 /S 一起: 不暂停)\n
inline constexpr Message kUsageUninstall{
    "  /uninstall        "
    "\xd2\xc6\xb3\xfd\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xd7\xb0\xc8\xeb\xb5\xc4\xc4\xda\xc8\xdd" " (" "\xd3\xeb"
    " /S " "\xd2\xbb\xc6\xf0" ": " "\xb2\xbb\xd4\xdd\xcd\xa3" ")\n",
    "  /uninstall        take out what this kit put in (with /S: without pausing)\n"};

//   /repair           修复本安装包在登记的每个Keil目录中的内容 (与 /keil= 一起: 只修复该目录)\n
inline constexpr Message kUsageRepair{
    "  /repair           " "\xd0\xde\xb8\xb4\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xd4\xda\xb5\xc7\xbc\xc7\xb5\xc4\xc3\xbf\xb8\xf6" "Keil"
    "\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4\xc4\xda\xc8\xdd" " (" "\xd3\xeb" " /keil= " "\xd2\xbb\xc6\xf0" ": "
    "\xd6\xbb\xd0\xde\xb8\xb4\xb8\xc3\xc4\xbf\xc2\xbc" ")\n",
    "  /repair           make this kit whole again in each Keil folder its entry lists (with /keil=: that one)\n"};

//   /keil=<路径>      使用<路径>中的Keil\n
inline constexpr Message kUsageKeil{
    "  /keil=<" "\xc2\xb7\xbe\xb6" ">      " "\xca\xb9\xd3\xc3" "<" "\xc2\xb7\xbe\xb6" ">" "\xd6\xd0\xb5\xc4"
    "Keil\n",
    "  /keil=PATH        use the Keil installation in PATH\n"};

//   /log=<路径>       把运行记录追加到<路径> (UTF-8)\n
inline constexpr Message kUsageLog{
    "  /log=<" "\xc2\xb7\xbe\xb6" ">       "
    "\xb0\xd1\xd4\xcb\xd0\xd0\xbc\xc7\xc2\xbc\xd7\xb7\xbc\xd3\xb5\xbd" "<" "\xc2\xb7\xbe\xb6" "> (UTF-8)\n",
    "  /log=PATH         append the run's transcript to PATH (UTF-8)\n"};

//   /pack=<文件>      把安装包打包成单文件安装包<文件>\n
inline constexpr Message kUsagePack{
    "  /pack=<" "\xce\xc4\xbc\xfe" ">      "
    "\xb0\xd1\xb0\xb2\xd7\xb0\xb0\xfc\xb4\xf2\xb0\xfc\xb3\xc9\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc"
    "<" "\xce\xc4\xbc\xfe" ">\n",
    "  /pack=FILE        pack the kit into the one-file kit FILE\n"};

//   /base=<程序>      与 /pack= 一起: 用<程序>的副本生成<文件>, 而不是用本程序\n
inline constexpr Message kUsageBase{
    "  /base=<" "\xb3\xcc\xd0\xf2" ">      " "\xd3\xeb" " /pack= " "\xd2\xbb\xc6\xf0" ": " "\xd3\xc3" "<"
    "\xb3\xcc\xd0\xf2" ">" "\xb5\xc4\xb8\xb1\xb1\xbe\xc9\xfa\xb3\xc9" "<" "\xce\xc4\xbc\xfe" ">, "
    "\xb6\xf8\xb2\xbb\xca\xc7\xd3\xc3\xb1\xbe\xb3\xcc\xd0\xf2" "\n",
    "  /base=EXE         with /pack=: make FILE of a copy of EXE, not of this program\n"};

//   /unpack=<文件夹>  把本程序自带的安装包写入新建的<文件夹>\n
inline constexpr Message kUsageUnpack{
    "  /unpack=<" "\xce\xc4\xbc\xfe\xbc\xd0" ">  "
    "\xb0\xd1\xb1\xbe\xb3\xcc\xd0\xf2\xd7\xd4\xb4\xf8\xb5\xc4\xb0\xb2\xd7\xb0\xb0\xfc\xd0\xb4\xc8\xeb\xd0\xc2\xbd\xa8\xb5\xc4"
    "<" "\xce\xc4\xbc\xfe\xbc\xd0" ">\n",
    "  /unpack=FOLDER    write this program's own kit into the new FOLDER\n"};

//   /list             列出所有Keil及本安装包在其中的状态 (加 /json: 输出JSON)\n
inline constexpr Message kUsageList{
    "  /list             " "\xc1\xd0\xb3\xf6\xcb\xf9\xd3\xd0" "Keil"
    "\xbc\xb0\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xd4\xda\xc6\xe4\xd6\xd0\xb5\xc4\xd7\xb4\xcc\xac" " (" "\xbc\xd3"
    " /json: " "\xca\xe4\xb3\xf6" "JSON)\n",
    "  /list             every Keil installation and this kit's state in each (with /json: as JSON)\n"};

//   /all              装入每一个能装入驱动的Keil (与 /uninstall 一起: 从每一个中移除)\n
inline constexpr Message kUsageAll{
    "  /all              " "\xd7\xb0\xc8\xeb\xc3\xbf\xd2\xbb\xb8\xf6\xc4\xdc\xd7\xb0\xc8\xeb\xc7\xfd\xb6\xaf\xb5\xc4"
    "Keil (" "\xd3\xeb" " /uninstall " "\xd2\xbb\xc6\xf0" ": " "\xb4\xd3\xc3\xbf\xd2\xbb\xb8\xf6\xd6\xd0\xd2\xc6\xb3\xfd" ")\n",
    "  /all              install into every Keil that can take the driver (with /uninstall: out of every one)\n"};

//   /force            安装较旧的驱动, 即使已安装较新的版本\n
inline constexpr Message kUsageForce{
    "  /force            " "\xb0\xb2\xd7\xb0\xbd\xcf\xbe\xc9\xb5\xc4\xc7\xfd\xb6\xaf" ", "
    "\xbc\xb4\xca\xb9\xd2\xd1\xb0\xb2\xd7\xb0\xbd\xcf\xd0\xc2\xb5\xc4\xb0\xe6\xb1\xbe" "\n",
    "  /force            install an older driver, also where a newer version is installed\n"};

//   /lang=zh|en       信息的语言: zh 中文, en 英文\n
inline constexpr Message kUsageLang{
    "  /lang=zh|en       " "\xd0\xc5\xcf\xa2\xb5\xc4\xd3\xef\xd1\xd4" ": zh " "\xd6\xd0\xce\xc4" ", en "
    "\xd3\xa2\xce\xc4" "\n",
    "  /lang=zh|en       the language of the messages: zh Chinese, en English\n"};

//   /version          本程序的版本, 以及单文件安装包的名称和版本\n
inline constexpr Message kUsageVersion{
    "  /version          " "\xb1\xbe\xb3\xcc\xd0\xf2\xb5\xc4\xb0\xe6\xb1\xbe" ", "
    "\xd2\xd4\xbc\xb0\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xc3\xfb\xb3\xc6\xba\xcd\xb0\xe6\xb1\xbe"
    "\n",
    "  /version          the program's version, and a one-file kit's\n"};

//   /?, /h, /help     本说明\n
inline constexpr Message kUsageHelp{
    "  /?, /h, /help     " "\xb1\xbe\xcb\xb5\xc3\xf7" "\n",
    "  /?, /h, /help     this text\n"};

// \n各命令可用的选项 (/S 和 /lang= 可用于所有命令, /force 不能与 /uninstall 一起使用):\n
inline constexpr Message kUsageTakes{
    "\n" "\xb8\xf7\xc3\xfc\xc1\xee\xbf\xc9\xd3\xc3\xb5\xc4\xd1\xa1\xcf\xee" " (/S " "\xba\xcd" " /lang= " "\xbf\xc9\xd3\xc3\xd3\xda\xcb\xf9\xd3\xd0\xc3\xfc\xc1\xee" ", /force " "\xb2\xbb\xc4\xdc\xd3\xeb" " /uninstall " "\xd2\xbb\xc6\xf0\xca\xb9\xd3\xc3" "):\n",
    "\nThe options each command takes (/S and /lang= go with all, /force never with /uninstall):\n"};

// (无参数)
inline constexpr Message kUsageNoArgument{
    "(" "\xce\xde\xb2\xce\xca\xfd" ")",
    "(no argument)"};

//  (与所显示的命令相同)
inline constexpr Message kUsageAsShown{
    " (" "\xd3\xeb\xcb\xf9\xcf\xd4\xca\xbe\xb5\xc4\xc3\xfc\xc1\xee\xcf\xe0\xcd\xac" ")",
    " (as the command it shows)"};

// \n
// 选项以 /, -- 或 - 开头; 其他参数都会停止运行 (退出码 1639)\n
// 退出码 0: 完成; 1: 有步骤没有完成 (运行时会说明); 1618: 另一个LinkSetup\n
// 占用TOOLS.INI超过30秒, 请稍后再试\n
// 1638: 已安装较新的驱动, 未做任何改动 (用 /force 安装这个版本)\n
inline constexpr Message kUsageFooter{
    "\n"
    "\xd1\xa1\xcf\xee\xd2\xd4" " /, -- " "\xbb\xf2" " - " "\xbf\xaa\xcd\xb7" "; "
    "\xc6\xe4\xcb\xfb\xb2\xce\xca\xfd\xb6\xbc\xbb\xe1\xcd\xa3\xd6\xb9\xd4\xcb\xd0\xd0" " ("
    "\xcd\xcb\xb3\xf6\xc2\xeb" " 1639)\n"
    "\xcd\xcb\xb3\xf6\xc2\xeb" " 0: " "\xcd\xea\xb3\xc9" "; 1: "
    "\xd3\xd0\xb2\xbd\xd6\xe8\xc3\xbb\xd3\xd0\xcd\xea\xb3\xc9" " ("
    "\xd4\xcb\xd0\xd0\xca\xb1\xbb\xe1\xcb\xb5\xc3\xf7" "); 1618: " "\xc1\xed\xd2\xbb\xb8\xf6" "LinkSetup\n"
    "\xd5\xbc\xd3\xc3" "TOOLS.INI" "\xb3\xac\xb9\xfd" "30" "\xc3\xeb" ", "
    "\xc7\xeb\xc9\xd4\xba\xf3\xd4\xd9\xca\xd4" "\n"
    "1638: " "\xd2\xd1\xb0\xb2\xd7\xb0\xbd\xcf\xd0\xc2\xb5\xc4\xc7\xfd\xb6\xaf" ", "
    "\xce\xb4\xd7\xf6\xc8\xce\xba\xce\xb8\xc4\xb6\xaf" " (" "\xd3\xc3" " /force "
    "\xb0\xb2\xd7\xb0\xd5\xe2\xb8\xf6\xb0\xe6\xb1\xbe" ")\n",
    "\n"
    "Options start with /, -- or -; any other argument stops the run (exit code 1639).\n"
    "Exit code 0: done; 1: something did not happen (the run says what); 1618: another\n"
    "LinkSetup kept TOOLS.INI busy for 30 seconds, try again later.\n"
    "1638: a newer driver is installed, nothing was changed (/force installs this one).\n"};

}  // namespace messages
}  // namespace app
