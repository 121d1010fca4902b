// Everything the program itself says, in Chinese and in English (ASCII),
// each text written as itself. This file is UTF-8; the compiler writes each
// Chinese text as the console's code page 936 bytes (-fexec-charset=GBK,
// CMakeLists.txt), and refuses a character that code page does not hold.
// "{1}" to "{9}" stand for the texts a message puts in: a path, a name, a
// line, a number or another message. A message that lacks a language, or
// whose two texts put in different ones, does not compile.
#pragma once

#include <array>
#include <string_view>

namespace app {

// The language of a run's messages: one for the whole run.
enum class Language { kChinese, kEnglish };

// The placeholders a text holds: how often each of "{1}" to "{9}" stands in it.
constexpr std::array<int, 10> PlaceholdersOf(std::string_view text) {
  // Ten slots let a digit serve as its own index; slot 0 stays at zero, because the scan accepts
  // only '1' to '9'.
  std::array<int, 10> counts{};
  // The bound adds 2 to i instead of taking 2 from size(), which is unsigned: for a text of one
  // character, size() - 2 would wrap to a huge number, while 0 + 2 < 1 simply ends the loop.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // Only a single digit between braces counts: "{1} {2} {1}" gives counts[1] = 2 and counts[2] =
    // 1, while "{0}", "{12}" and "{x}" are passed over as plain text. The scan goes by bytes, also
    // through Chinese text in GBK; a digit is never the second byte of a GBK character, so the
    // digit found is a real one.
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') ++counts[text[i + 1] - '0'];
  }
  return counts;
}

// Whether the two texts may be one message: both there, the English one
// ASCII, and the same placeholders in each.
constexpr bool TextsAgree(std::string_view chinese, std::string_view english) {
  // Without this test two empty texts would agree, since both hold no placeholder at all.
  if (chinese.empty() || english.empty()) return false;
  for (const char c : english) {
    // The cast matters where char is signed: the byte 0xE4 would read as -28 there, and so pass as
    // smaller than 0x80.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  // Compares how often each placeholder stands in the texts, not where. A translation may
  // therefore change their order, as kReasonNoKeptCopy does, but may not drop a placeholder or use
  // it once more than the other text does.
  return PlaceholdersOf(chinese) == PlaceholdersOf(english);
}

// One message in both languages. An object can only be made from constants at compile time, so its
// views point to storage that lasts for the whole run, and In() can hand them out without copying
// or any question of ownership.
class Message {
 public:
  // consteval, not constexpr: a constexpr constructor could also run at run time, and the check
  // below would then no longer stop the build.
  consteval Message(std::string_view chinese, std::string_view english) : chinese_(chinese), english_(english) {
    // A throw that is reached during constant evaluation is a compile error, so this never becomes
    // an exception at run time. A text pair such as "{1}" and "{2}" stops the build at the message
    // that holds it.
    if (!TextsAgree(chinese, english)) throw "a message needs both texts, with the same placeholders";
  }
  // Gives the text as it is written, placeholders still in it; filling them is up to the caller.
  // Every value other than kEnglish yields the Chinese text.
  std::string_view In(Language language) const { return language == Language::kEnglish ? english_ : chinese_; }

 private:
  std::string_view chinese_;
  std::string_view english_;
};

namespace messages {

// The line end belongs to the text, here and in the other messages that are whole lines. Texts
// that stop after a colon, such as kRecordName, leave the line open for what follows, and the
// short reasons and causes further down carry no line end because they stand inside other
// messages.
inline constexpr Message kNoKeilFound{
    "没有找到Keil应用安装记录\n",
    "No record of a Keil installation was found\n"};

inline constexpr Message kKeilHint{
    "可用 /keil=<Keil目录> 指定Keil的位置\n",
    "Use /keil=<Keil folder> to say where Keil is\n"};

inline constexpr Message kKeilRecords{
    "Keil安装记录:\n",
    "Keil installation records:\n"};

inline constexpr Message kRecordName{
    "    名称:",
    "    name: "};

inline constexpr Message kRecordLocation{
    "    位置:",
    "    folder: "};

inline constexpr Message kNoScript{
    "没有找到安装脚本CFG\\Link_Info.ini\n",
    "The install script CFG\\Link_Info.ini was not found\n"};

inline constexpr Message kCopyFailed{
    "驱动文件复制失败\n",
    "Copying the driver files failed\n"};

inline constexpr Message kToolsIniFailed{
    "TOOLS.INI更新失败:",
    "Updating TOOLS.INI failed: "};

inline constexpr Message kUvisionRuns{
    "Keil uVision正在运行, 请先关闭它, 否则它退出时会改回TOOLS.INI\n",
    "Keil uVision is running: close it first, or it changes TOOLS.INI back when it exits\n"};

inline constexpr Message kInstallLocation{
    "安装位置:",
    "Keil installation: "};

// About a folder that was named for this run; kListedKeilFolderGone is about one that the kit's
// entry still lists, where the user has mistyped nothing.
inline constexpr Message kKeilFolderMissing{
    "指定的Keil目录不存在:",
    "The Keil folder named does not exist: "};

inline constexpr Message kListedKeilFolderGone{
    "登记中列出的Keil目录已不存在:",
    "The Keil folder that the entry lists is no longer there: "};

inline constexpr Message kEntryNotWritten{
    "驱动条目未能写入TOOLS.INI:",
    "A driver entry could not be written to TOOLS.INI: "};

inline constexpr Message kScriptUtf16{
    "安装脚本是UTF-16编码, 请另存为UTF-8或ANSI\n",
    "The install script is UTF-16: save it as UTF-8 or ANSI\n"};

inline constexpr Message kRemovedLine{
    "已从TOOLS.INI移除:",
    "Taken out of TOOLS.INI: "};

inline constexpr Message kFileDeleted{
    "文件已删除:",
    "File deleted: "};

// The file stays because its bytes are no longer the kit's: somebody else's driver or a changed
// one may stand under that name.
inline constexpr Message kFileDiffers{
    "文件与安装包不同, 未删除:",
    "The file differs from the kit's, not deleted: "};

inline constexpr Message kDeleteFailed{
    "驱动文件删除失败:",
    "Deleting a driver file failed: "};

inline constexpr Message kNoDllFolder{
    "没有找到DLL文件夹\n",
    "The DLL folder was not found\n"};

inline constexpr Message kNothingOfKit{
    "此Keil中没有本安装包的内容:",
    "This Keil holds nothing of this kit: "};

// Worded as "would", for a run that only shows what would happen; kWaitingForLock is the text for
// a wait that takes place. The 30 seconds are written out here and in kUsageFooter, in both
// languages, so a changed wait has to be changed in all of these texts.
inline constexpr Message kBusyNow{
    "另一个安装程序正在 {1} 中运行: 实际运行时最多等待30秒\n",
    "Another install is running in {1}: the run would wait up to 30 s\n"};

inline constexpr Message kWaitingForLock{
    "正在等待另一个安装程序...\n",
    "Waiting for another installer...\n"};

inline constexpr Message kLockBusy{
    "TOOLS.INI正被另一个安装程序使用:",
    "TOOLS.INI is in use by another installer: "};

inline constexpr Message kDriverFileHeld{
    "驱动文件正被其他程序使用:",
    "A driver file is in use by another program: "};

inline constexpr Message kFileNotCopied{
    "驱动文件未能复制:",
    "A driver file was not copied: "};

inline constexpr Message kDriverRestored{
    "已恢复原有驱动文件\n",
    "The driver files that were there before are back\n"};

inline constexpr Message kRestoreFailed{
    "驱动文件恢复失败:",
    "A driver file could not be put back: "};

inline constexpr Message kLinkRefused{
    "Keil目录中的链接指向别处, 为安全起见未写入:",
    "A link in the Keil folder points elsewhere, for safety nothing was written: "};

inline constexpr Message kKeilFolderNotHeld{
    "无法在本次运行中锁住Keil目录, 未写入任何内容:",
    "The Keil folder cannot be held for the run, nothing was written: "};

inline constexpr Message kWritingDriverFile{
    "复制驱动文件:",
    "Copying driver file: "};

// The kit's driver files are checked against its table before a long
// wait: said on the console only.
inline constexpr Message kCheckingKit{
    "正在校验安装包中的驱动文件 ({1} MB)...\n",
    "Checking the kit's driver files ({1} MB)...\n"};

// The unit is part of the text, so the number put in must already be in megabytes, not bytes as in
// kKitTooLarge.
inline constexpr Message kKeepingCopy{
    "正在保存安装包副本, 供日后修复和卸载使用 ({1} MB)...\n",
    "Keeping a copy of the kit for repair and removal ({1} MB)...\n"};

inline constexpr Message kPacked{
    "已生成单文件安装包:",
    "One-file kit made: "};

inline constexpr Message kPackFailed{
    "单文件安装包生成失败:{1}\n",
    "Making the one-file kit failed: {1}\n"};

inline constexpr Message kKitDamaged{
    "安装包已损坏, 请重新下载:",
    "The kit is damaged, download it again: "};

inline constexpr Message kUnpacked{
    "已解出安装包内容到:",
    "The kit is written out to: "};

inline constexpr Message kRegistered{
    "已在\"应用和功能\"中登记:",
    "Registered in \"Apps & features\": "};

inline constexpr Message kRegisterFailed{
    "登记卸载信息失败:",
    "Registering the uninstall information failed: "};

inline constexpr Message kUnregistered{
    "已从\"应用和功能\"中移除:",
    "Removed from \"Apps & features\": "};

inline constexpr Message kNotKeilFolder{
    "此目录中没有TOOLS.INI, 不是Keil目录:",
    "This folder holds no TOOLS.INI, it is no Keil folder: "};

inline constexpr Message kKeilFolderMaybe{
    "Keil目录可能是:",
    "The Keil folder may be: "};

inline constexpr Message kOldEntriesKept{
    "安装未完成, 保留原有驱动条目\n",
    "The install did not complete: the driver entries that were there are kept\n"};

// Install, repair and uninstall each have their own closing text, here and in the next two
// messages. They point to the messages above, so they make sense only after the actual cause has
// been said.
inline constexpr Message kInstallFailed{
    "安装失败, 请查看上面的信息\n",
    "The install failed, see the messages above\n"};

inline constexpr Message kRepairFailed{
    "修复失败, 请查看上面的信息\n",
    "The repair failed, see the messages above\n"};

inline constexpr Message kUninstallFailed{
    "卸载失败, 请查看上面的信息\n",
    "The uninstall failed, see the messages above\n"};

inline constexpr Message kScratchUnwritable{
    "临时文件无法写入:",
    "The scratch file cannot be written: "};

inline constexpr Message kUnrecognizedArgument{
    "无法识别的参数:",
    "Unrecognized argument: "};

// {1} is the option and {2} the command, as in "The option /force does not go with /uninstall".
inline constexpr Message kOptionNotTaken{
    "参数 {1} 不能与 {2} 一起使用\n",
    "The option {1} does not go with {2}\n"};

// An install is the run without a command, so there is no command name to put in for a {2} as in
// kOptionNotTaken; this text describes the run in words instead.
inline constexpr Message kOptionNotForInstall{
    "参数 {1} 不能用于安装 (不带命令的运行)\n",
    "The option {1} does not go with an install (a run without a command)\n"};

// Both numbers are bytes: {1} what the kit holds, {2} the limit. The text speaks of more than the
// limit, so it does not fit a kit of exactly that size.
inline constexpr Message kKitTooLarge{
    "安装包的驱动文件共{1}字节, 超过上限{2}字节: 未做任何改动\n",
    "The kit's driver files hold {1} bytes, more than the limit of {2}: nothing was changed\n"};

inline constexpr Message kInternalError{
    "内部错误: {1}\n",
    "Internal error: {1}\n"};

inline constexpr Message kUnattendedTakesS{
    "无人值守运行请用 /S (本程序不认识其他安装程序的 /quiet、/qn、/silent 等参数)\n",
    "Unattended runs take /S (this program knows no /quiet, /qn, /silent or the like of other installers)\n"};

// Under the usual Windows rules for splitting a command line, a backslash right before a quote
// makes that quote an ordinary character. "/keil=C:\Keil\" therefore arrives as /keil=C:\Keil"
// with the quote at its end, and since the quoted part was never closed, the arguments after it
// run into the same one.
inline constexpr Message kQuoteInArgument{
    "参数中含有双引号: 右引号前的反斜杠(如 \"/keil=C:\\Keil\\\")使引号成了参数的一部分, 请去掉这个反斜杠\n",
    "The argument holds a double quote: a backslash right before a closing quote (as in \"/keil=C:\\Keil\\\") made the quote part of the argument; leave that backslash out\n"};

inline constexpr Message kUnpackFailed{
    "解出安装包内容失败:{1}\n",
    "Writing out the kit failed: {1}\n"};

inline constexpr Message kReason{
    "    原因:{1}\n",
    "    reason: {1}\n"};

inline constexpr Message kLogUnwritable{
    "无法写入日志\"{1}\", 运行继续, 不记录日志\n",
    "log: cannot write to \"{1}\"; the run goes on without a log\n"};

// This and the next three are whole lines that tell by which way Keil was found. The kSource texts
// further down name the same ways as parts of a line, with one more for the uninstall list itself,
// which has no line here.
inline constexpr Message kFoundByOtherKeyEntry{
    "通过键名不是其名称的卸载记录找到Keil: {1}\n",
    "Keil found through an uninstall entry whose key is not its name, {1}\n"};

inline constexpr Message kFoundByKeilKey{
    "通过Keil自己的注册表键找到Keil: {1}\n",
    "Keil found through Keil's own key {1}\n"};

inline constexpr Message kFoundByUserEntry{
    "通过当前用户的卸载记录找到Keil: {1}\n",
    "Keil found through an uninstall entry of the current user, {1}\n"};

inline constexpr Message kFoundByUsualFolder{
    "在常用目录中找到Keil: {1}\n",
    "Keil found through a usual folder, {1}\n"};

// The kCause texts are small letters without a full stop or line end, made to stand at the end of
// another message: as {2} of kReasonCannotMake, kCauseAccessDenied gives "C:\Kit cannot be made:
// access is denied".
inline constexpr Message kCauseFolderMissing{
    "文件夹不存在",
    "the folder does not exist"};

inline constexpr Message kCauseHeld{
    "文件正被其他程序使用",
    "another program holds the file open"};

inline constexpr Message kCauseAccessDenied{
    "拒绝访问",
    "access is denied"};

inline constexpr Message kCauseLink{
    "路径上有链接, 不会跟随它",
    "a link stands at that name or on its way, and it is not followed"};

inline constexpr Message kCauseDiskFull{
    "磁盘已满",
    "the disk is full"};

// For a failure that none of the causes above names: the bare number lets the user look it up, as
// in "Windows error 1224".
inline constexpr Message kCauseWindowsError{
    "Windows错误{1}",
    "Windows error {1}"};

// A double quote would end a quoted argument too early, and a percent sign can begin the name of a
// variable where the command line is expanded. Such a folder could therefore reach the started
// program as another path.
inline constexpr Message kReasonKeilUnsafe{
    "Keil目录含有双引号, 百分号或控制字符: 它不能放入命令行",
    "the Keil folder holds a double quote, a percent sign or a control character: it is never put on a command line"};

inline constexpr Message kReasonNoProgramFiles{
    "注册表中没有Program Files文件夹",
    "the Program Files folder is not in the registry"};

// Here the named item itself is the link; in kReasonFolderIsLink it is the folder that holds it,
// which leads elsewhere just as well although the file's own name is no link.
inline constexpr Message kReasonIsLink{
    "{1}是链接",
    "{1} is a link"};

inline constexpr Message kReasonFolderIsLink{
    "{1}所在的文件夹是链接",
    "the folder of {1} is a link"};

inline constexpr Message kReasonIsFolder{
    "{1}是文件夹",
    "{1} is a folder"};

inline constexpr Message kReasonCannotMake{
    "无法创建{1}: {2}",
    "{1} cannot be made: {2}"};

inline constexpr Message kReasonCannotWrite{
    "无法写入{1}: {2}",
    "{1} cannot be written: {2}"};

// Unlike kReasonCannotWrite this takes no {2}: the cause is fixed in the text, so giving it a
// second argument has no effect on what it says.
inline constexpr Message kReasonCannotWriteProgram{
    "无法写入{1}: 无法放入安装包",
    "{1} cannot be written: the kit cannot be put into it"};

inline constexpr Message kReasonCannotDelete{
    "无法删除{1}: {2}",
    "{1} cannot be deleted: {2}"};

// The Chinese text also says when the deletion would take place, at the next restart; the English
// one leaves that out.
inline constexpr Message kReasonCannotMarkForDeletion{
    "无法标记{1}在重启时删除",
    "{1} cannot be marked for deletion"};

inline constexpr Message kReasonCannotRead{
    "无法读取{1}",
    "{1} cannot be read"};

inline constexpr Message kReasonReplaced{
    "程序文件不是正在运行的程序(运行开始后它被替换了)",
    "the program's file is not the program that runs (it was replaced since the run started)"};

inline constexpr Message kReasonRegistryRefusedValue{
    "注册表拒绝写入值",
    "the registry refused a value"};

// The Chinese text says that a deletion was refused, while the English one leaves open what was.
// Used for another registry step, it would be wrong in Chinese only.
inline constexpr Message kReasonRegistryRefused{
    "注册表拒绝删除此项",
    "the registry refused"};

// The Chinese text puts {2} before {1}. The numbers, not the positions, decide what goes where:
// {1} is the version and {2} the Keil folder, in both languages.
inline constexpr Message kReasonNoKeptCopy{
    "无法为{2}启动版本{1}保留的副本",
    "no kept copy of version {1} could be started for {2}"};

// {3} is the exit code of the kept copy, which runs as a program of its own, so its meaning is
// that of version {1} and not necessarily that of this program.
inline constexpr Message kReasonKeptCopyFailed{
    "版本{1}保留的副本未能从{2}中移除驱动, 退出码{3}",
    "the kept copy of version {1} did not take the driver out of {2}: exit code {3}"};

inline constexpr Message kReasonScriptUnreadable{
    "无法读取安装脚本CFG\\Link_Info.ini",
    "the install script CFG\\Link_Info.ini cannot be read"};

inline constexpr Message kReasonScriptMissing{
    "安装脚本CFG\\Link_Info.ini不存在或无法读取",
    "the install script CFG\\Link_Info.ini is missing or cannot be read"};

// Says the same as kScriptUtf16, but as a part without a line end, so that it can be put into a
// message such as kPackFailed.
inline constexpr Message kReasonScriptUtf16{
    "安装脚本CFG\\Link_Info.ini是UTF-16编码: 请另存为UTF-8或ANSI",
    "the install script CFG\\Link_Info.ini is UTF-16: save it as UTF-8 or ANSI"};

inline constexpr Message kReasonNoFileToPack{
    "脚本有链接节, 但DLL中没有可打包的文件",
    "the script has a link section, but DLL holds no file to pack"};

inline constexpr Message kReasonSetupInSetup{
    "DLL\\{1}是单文件安装包: 安装程序中不能再含有安装程序",
    "DLL\\{1} is a one-file kit: a setup never ships inside a setup"};

inline constexpr Message kReasonInsideDll{
    "{1}位于安装包的DLL文件夹中",
    "{1} is inside the kit's DLL folder"};

inline constexpr Message kReasonRunningProgram{
    "{1}是正在运行的程序",
    "{1} is the running program"};

// With /pack= and /base= naming one file, the program to be copied would also be the file to be
// written.
inline constexpr Message kReasonBaseItself{
    "{1}是用来生成它的程序",
    "{1} is the program it is made of"};

inline constexpr Message kReasonNotAProgram{
    "{1}不是Windows程序, 或其签名位于不允许的位置",
    "{1} is no Windows program, or its signature stands where none may"};

inline constexpr Message kReasonNoKit{
    "此程序不含安装包",
    "this program holds no kit"};

// Covers two cases in one text, since /unpack= takes a new folder only: one that is already there
// is refused even if it could be written to.
inline constexpr Message kReasonFolderNotNew{
    "{1}已存在或无法创建",
    "{1} exists already or cannot be made"};

inline constexpr Message kNameNoFileName{
    "\"{1}\"不是文件名",
    "\"{1}\" is no file name"};

inline constexpr Message kNameForbiddenCharacter{
    "\"{1}\"含有文件名中不允许的字符",
    "\"{1}\" holds a character that no file name may hold"};

// Windows drops dots and blanks at the end of a name, so "a.dll." would open "a.dll": the name
// written and the name asked for would not be the same.
inline constexpr Message kNameEndsInDot{
    "\"{1}\"以点或空格结尾",
    "\"{1}\" ends in a dot or a blank"};

// Names such as CON or NUL reach a device instead of a file, in whatever folder they are used.
inline constexpr Message kNameOfDevice{
    "\"{1}\"是设备名",
    "\"{1}\" is the name of a device"};

// Windows file names do not tell capital from small letters: "Probe.dll" and "PROBE.DLL" are two
// texts but one file, and the second would overwrite the first.
inline constexpr Message kNamesAlike{
    "\"{1}\"和\"{2}\"在Windows看来是同一个名字",
    "\"{1}\" and \"{2}\" are one name to Windows"};

inline constexpr Message kSizeLine{
    "    {1}  {2}字节\n",
    "    {1}  {2} bytes\n"};

inline constexpr Message kOneFileKitAt{
    "单文件安装包{1}:\n",
    "one-file kit {1}:\n"};

inline constexpr Message kWarning{
    "警告: ",
    "warning: "};

inline constexpr Message kWarningAtLine{
    "警告: 第{1}行: ",
    "warning: line {1}: "};

// {1} is the marker the line is taken for. A marker counts even with other text around it, which
// is why a comment that merely mentions one changes how the script is read.
inline constexpr Message kMarkerSpelledOut{
    "此行含有其他文字, 但仍被当作{1}; 注释中不可写出标记",
    "this line acts as {1} although it holds other text; a comment must not spell a marker out"};

inline constexpr Message kLineStartsWithHash{
    "已忽略: 此行以\"#\"开头, 不是驱动条目",
    "ignored: the line starts with \"#\", so it is no entry"};

inline constexpr Message kLineWithoutTag{
    "已忽略: 没有\"#\"开始的标记, 此行不是驱动条目",
    "ignored: no \"#\" starts a tag, so the line is no entry"};

// An example by the rule in the text: in AB##CDEF two characters stand in front and the run of "#"
// is two long, so the tag holds at most 2 + 2 = 4 characters. {1} is then ##CD, and {2} is the
// ##CDEF that the line seems to say.
inline constexpr Message kTagCut{
    "标记被截为{1}, 而不是{2}: 标记最多含有\"#\"前面的字符数加上连续的\"#\"",
    "the tag is cut to {1}, not {2}: a tag holds at most as many characters as stand in front of its \"#\" plus its run of \"#\""};

// A tag finds its entry by being contained in a line, so with #AB and #ABC the shorter one also
// hits the longer one's entry, but not the other way round. {3} is the line of the longer tag {2},
// and the Chinese text names it before {2}.
inline constexpr Message kTagIsPrefix{
    "标记{1}是第{3}行标记{2}的前缀: 它也会找到那一行的条目",
    "the tag {1} is a prefix of the tag {2} on line {3}: it also finds that line's entry"};

// This and kLineAfterC51 name a line of TOOLS.INI and are parts of a sentence. They fit {2} of the
// kTagAlsoMatches texts and of kKeyUsed, as in "the key TDRV5 is already used by the [C51] line
// ...".
inline constexpr Message kC51Line{
    "[C51]中的行{1}",
    "the [C51] line {1}"};

inline constexpr Message kLineAfterC51{
    "[C51]节之后的行{1}",
    "the line after [C51]'s section {1}"};

// Three texts for one finding, by what becomes of the other entry: it stays here, is replaced in
// kTagAlsoMatchesReplaced and is removed in kTagAlsoMatchesRemoved. Only the last two mean that
// something foreign is lost.
inline constexpr Message kTagAlsoMatchesKept{
    "标记{1}也匹配{2}, 此行不会替换它",
    "the tag {1} also matches {2}, which this line would not replace"};

inline constexpr Message kTagAlsoMatchesReplaced{
    "标记{1}也匹配{2}, 这是另一个条目, 此行会替换它",
    "the tag {1} also matches {2}, another entry, which this line would replace"};

inline constexpr Message kTagAlsoMatchesRemoved{
    "标记{1}也匹配{2}, 这是另一个条目, 此行会移除它",
    "the tag {1} also matches {2}, another entry, which this line would remove"};

inline constexpr Message kKeyUsed{
    "键{1}已被{2}使用",
    "the key {1} is already used by {2}"};

inline constexpr Message kDllSubfolder{
    "DLL\\{1}是文件夹: 只有直接位于DLL中的文件才是驱动文件, 已跳过它",
    "DLL\\{1} is a folder: only the files directly in DLL are driver files, it is passed over"};

// The bare reason, to be put into another message; kNoDriverFile states the same condition
// together with its result for a run that only shows.
inline constexpr Message kReasonNoDriverFile{
    "DLL文件夹中没有文件",
    "the folder DLL holds no file"};

inline constexpr Message kNoDriverFile{
    "DLL文件夹中没有文件: 不会复制任何文件",
    "the folder DLL holds no file: nothing would be copied"};


inline constexpr Message kNoBinFolder{
    "没有文件夹{1}: 复制会失败",
    "there is no folder {1}: the copy would fail"};

inline constexpr Message kWouldCopyInto{
    "将复制到{1}:\n",
    "would copy into {1}:\n"};

// Compares the version of a single file, {2} there and {3} in the kit. kNewerKitListed compares
// the version recorded for the whole kit instead, which can be out of date when files were removed
// by hand.
inline constexpr Message kNewerFileThere{
    "{1}的版本是{2}, 比安装包中的{3}新\n",
    "{1} is version {2}, newer than the kit's {3}\n"};

inline constexpr Message kNewerKitListed{
    "此Keil目录中已安装的版本是{1}, 比本安装包的版本{2}新\n",
    "version {1} is installed in this Keil folder, newer than this kit's {2}\n"};

inline constexpr Message kForceInstallsOlder{
    "未做任何改动; 要安装这个较旧的驱动, 请加 /force (登记的版本可能已过时, 例如驱动已被手动删除, 这时也用 /force)\n",
    "Nothing was changed; /force installs this older driver (also the way out when the listed version is out of date, as after a driver was removed by hand)\n"};

// The order of the numbers is folder or file first, then the version that goes, {2}, then the
// older one that comes, {3}. Swapping the last two would report an upgrade as a downgrade.
inline constexpr Message kDowngrading{
    "{1}: 以较旧的版本{3}替换版本{2} (/force)\n",
    "{1}: version {2} replaced by the older {3} (/force)\n"};

inline constexpr Message kListedOlder{
    "  (较旧)",
    "  (older)"};

// Only announces the refusal that a real run would end with; the 1638 is written out here and
// again in kUsageFooter. kWouldDowngrade is the counterpart for a run that is given /force.
inline constexpr Message kWouldRefuseOlder{
    "安装会被拒绝 (退出码 1638): 安装包的驱动比已安装的旧; /force 可强制安装",
    "a run would be refused (exit code 1638): the kit's driver is older than the one installed; /force installs it"};

inline constexpr Message kWouldDowngrade{
    "加 /force 时会用这个较旧的驱动替换较新的驱动\n",
    "with /force the run would replace the newer driver with this older one\n"};


// Points to "see below", so it has to be said before the messages that give the reason.
inline constexpr Message kSectionWritesNothing{
    "此链接段不会写入任何内容: 驱动文件不复制, TOOLS.INI不修改 (原因见下)\n",
    "this link section would write nothing: no driver file copied, TOOLS.INI not changed (see below)\n"};

// {2} counts just the folders that can take the driver, not all that were found. With three
// listed, of which the first two can take it, the text says "the last listed of the 2" and names
// the second.
inline constexpr Message kChoseOfSeveral{
    "选择{1}: 列出的{2}个能装入驱动的Keil目录中的最后一个 (可用 /keil= 指定其他目录)\n",
    "chose {1}: the last listed of the {2} Keil folders that can take the driver (/keil= names another)\n"};

// {2} is the reason, for which the kFit texts are shaped: "passed over C:\Keil: no TOOLS.INI".
inline constexpr Message kPassedOver{
    "跳过{1}: {2}\n",
    "passed over {1}: {2}\n"};

// The same in both languages, but still given twice, because a message with one text left empty
// does not compile. The number in brackets has the form that kAskWhich shows for its default.
inline constexpr Message kListKeil{
    "[{1}] {2}\n",
    "[{1}] {2}\n"};

inline constexpr Message kListFoundBy{
    "    来源: {1}\n",
    "    found through: {1}\n"};

// The kSource texts have no line end and fit {1} of kListFoundBy. The first three name the record
// or key they came from; kSourceUserEntry and kSourceUsualFolder take nothing in and so cannot
// tell which entry or folder it was.
inline constexpr Message kSourceList{
    "卸载列表中的记录 {1}",
    "the uninstall list's record {1}"};

inline constexpr Message kSourceOtherKeyEntry{
    "键名不是其名称的卸载记录 {1}",
    "the uninstall entry whose key is not its name {1}"};

inline constexpr Message kSourceKeilKey{
    "Keil自己的注册表项 {1}",
    "Keil's own key {1}"};

inline constexpr Message kSourceUserEntry{
    "当前用户的卸载记录",
    "an uninstall entry of the current user"};

inline constexpr Message kSourceUsualFolder{
    "常用文件夹",
    "a usual folder"};

inline constexpr Message kListCanTake{
    "    能装入驱动\n",
    "    can take the driver\n"};

inline constexpr Message kListCannotTake{
    "    不能装入驱动: {1}\n",
    "    cannot take the driver: {1}\n"};

// One of the four states in which a folder can be shown: not installed, whole, another version, or
// damaged. The damaged one has further forms for a folder that cannot take the driver.
inline constexpr Message kListNotInstalled{
    "    本安装包: 未安装\n",
    "    this kit: not installed\n"};

inline constexpr Message kListWhole{
    "    本安装包: 已安装, 完整\n",
    "    this kit: installed and whole\n"};

inline constexpr Message kListOtherVersion{
    "    本安装包: 已安装其他版本\n",
    "    this kit: installed at another version\n"};

// {1} says what is missing, in one of the two kDamage texts: "damaged (lines without files)". The
// advice to install again holds only for a folder that can take the driver, hence the two other
// forms that follow.
inline constexpr Message kListDamaged{
    "    本安装包: 已损坏 ({1}), 再安装一次即可修复\n",
    "    this kit: damaged ({1}); an install into it makes it whole\n"};

// A damaged folder that cannot take the driver: one state, with the reason
// and what would mend it.
inline constexpr Message kListDamagedNoBin{
    "    本安装包: 已损坏 ({1}), 且此目录不能装入驱动: {2}; 在C51\\BIN文件夹恢复之前无法修复\n",
    "    this kit: damaged ({1}), and the folder cannot take the driver: {2}; nothing can make it whole until its C51\\BIN folder is back\n"};

// For obstacles other than a missing C51\BIN, such as an unreadable TOOLS.INI: {2} names the
// obstacle, and mending it comes before the install. Advising an install alone would send the user
// into a run that fails.
inline constexpr Message kListDamagedCannotTake{
    "    本安装包: 已损坏 ({1}), 且此目录不能装入驱动: {2}; 解决后再安装一次即可修复\n",
    "    this kit: damaged ({1}), and the folder cannot take the driver: {2}; once that is mended, an install makes it whole\n"};

// Lines in TOOLS.INI whose driver files are gone, so Keil would look for a file that is not there;
// kDamageFilesWithoutLines is the opposite case, where Keil does not know of the files.
inline constexpr Message kDamageLinesWithoutFiles{
    "有条目没有文件",
    "lines without files"};

inline constexpr Message kDamageFilesWithoutLines{
    "有文件没有条目",
    "files without lines"};

// What the entry lists is told apart from what the folder holds: the two can differ, for example
// after the driver was removed by hand.
inline constexpr Message kListListed{
    "    安装包的卸载信息列出了此目录, 版本{1}\n",
    "    the kit's entry lists it, version {1}\n"};

inline constexpr Message kListNotListed{
    "    安装包的卸载信息没有列出此目录\n",
    "    the kit's entry does not list it\n"};

// {1} is the rule that led to the choice, in the form of the kRule texts below: "a plain run would
// choose it: the last listed record".
inline constexpr Message kListChosen{
    "    不带参数运行时会选择此目录: {1}\n",
    "    a plain run would choose it: {1}\n"};

// {2} is one of the kWord texts: "not done: C:\Keil (busy)". One such line for each folder tells
// which of several went wrong, which a single exit code cannot.
inline constexpr Message kAllNotDone{
    "未完成: {1} ({2})\n",
    "not done: {1} ({2})\n"};

inline constexpr Message kAllDone{
    "已完成: {1}\n",
    "done: {1}\n"};

inline constexpr Message kWordFailed{
    "失败",
    "failed"};

inline constexpr Message kWordBusy{
    "被占用",
    "busy"};

inline constexpr Message kWordNewer{
    "已有较新版本",
    "a newer version is there"};

inline constexpr Message kNoKeilTakes{
    "没有能装入驱动的Keil目录\n",
    "No Keil folder can take the driver\n"};

// Ends in a blank instead of a line end, so that the answer is typed on the same line. {1} is the
// number that Enter stands for.
inline constexpr Message kAskWhich{
    "装入哪一个? 输入编号, A表示全部, 直接回车选择[{1}]: ",
    "Which one? A number, A for all, Enter for [{1}]: "};

// Here {1} is the highest number and the default has moved to {2}, unlike in kAskWhich, where {1}
// is the default. With three folders and the second as default it reads "Type a number from 1 to
// 3, A for all, or Enter for [2]".
inline constexpr Message kAnswerTakes{
    "请输入1到{1}的编号, A表示全部, 或直接回车选择[{2}]\n",
    "Type a number from 1 to {1}, A for all, or Enter for [{2}]\n"};


// The five kRule texts form a ladder, each one meaning that those before it found nothing: a
// listed record that can take the driver, a folder elsewhere that can, a listed record with
// C51\BIN, a folder elsewhere with it, and at last any listed record.
inline constexpr Message kRuleRecordTakes{
    "列出的最后一个能装入驱动的记录",
    "the last listed record that can take the driver"};

inline constexpr Message kRuleElsewhereTakes{
    "列出的记录都不能装入驱动: 在别处找到的能装入驱动的目录",
    "no listed record can take the driver: one found elsewhere that can"};

inline constexpr Message kRuleRecordWithBin{
    "没有能装入驱动的目录: 列出的最后一个有C51\\BIN的记录",
    "none can take the driver: the last listed record that holds C51\\BIN"};

inline constexpr Message kRuleElsewhereWithBin{
    "列出的记录都没有C51\\BIN: 在别处找到的有C51\\BIN的目录",
    "no listed record holds C51\\BIN: one found elsewhere that does"};

// The last resort: no folder can take the driver and none holds C51\BIN, so this choice says where
// a run would try, not that it would succeed.
inline constexpr Message kRuleLastRecord{
    "列出的最后一个记录",
    "the last listed record"};

inline constexpr Message kFitNoBin{
    "没有C51\\BIN文件夹",
    "no C51\\BIN folder"};

inline constexpr Message kFitNoToolsIni{
    "没有TOOLS.INI",
    "no TOOLS.INI"};

// TOOLS.INI is there and can be read, but an entry has no line to be placed at, which sets this
// apart from kFitNoToolsIni and kFitUnreadable.
inline constexpr Message kFitNoPlace{
    "链接段有条目在其TOOLS.INI中找不到位置 (没有[C51]段或TDRV行)",
    "an entry of the link section finds no place in its TOOLS.INI (no [C51] section or TDRV line)"};

inline constexpr Message kFitUnreadable{
    "其TOOLS.INI无法读取",
    "its TOOLS.INI cannot be read"};

// This and the next three begin with two blanks and end the line: they are the tail behind a file
// that is already named on it, and each line takes one of them.
inline constexpr Message kListedHeld{
    "  (正被其他程序打开: 无法替换)\n",
    "  (held open by another program: cannot be replaced)\n"};

inline constexpr Message kListedNew{
    "  (新文件)\n",
    "  (new)\n"};

// The only one of these cases in which an existing file needs no writing, so it does not matter
// here whether the copy could replace it.
inline constexpr Message kListedSame{
    "  (已有相同内容的文件: 保持不变)\n",
    "  (the same bytes are there: left as it is)\n"};

inline constexpr Message kListedReplaces{
    "  (替换已有文件)\n",
    "  (replaces the file there)\n"};

inline constexpr Message kHeldBeforeCopy{
    "{1}正被其他程序打开: 安装会在复制前停止; 请先关闭它(Keil uVision)",
    "{1} is held open by another program: an install would stop before the copy; close it (Keil uVision) first"};

inline constexpr Message kNoToolsIniThere{
    "没有{1}: 不会写入任何内容",
    "there is no {1}: nothing would be written there"};

inline constexpr Message kToolsIniUnreadable{
    "无法读取{1}: 不会更新它",
    "cannot read {1}: it would not be updated"};

inline constexpr Message kSectionAtLine{
    "第{1}行的{2}, {3}:\n",
    "{2} at line {1}, {3}:\n"};

// The four section names are parts without an article or line end, because they stand both in
// kSectionAtLine as {2} and in kMarkerInsideSection as {3}, in the middle of a sentence.
inline constexpr Message kPrintSection{
    "打印节",
    "print section"};

inline constexpr Message kLinkSection{
    "链接节",
    "link section"};

inline constexpr Message kRemoveSection{
    "移除节",
    "remove section"};

inline constexpr Message kKitSection{
    "安装包节",
    "kit section"};

// Not the same as kNoChange: the text of the lines stays, but the bytes of the file would change,
// since a line that ends in a bare LF gets a CR in front of it.
inline constexpr Message kNoChangeButLineEnds{
    "没有改动, 只有行尾: 每行都会以CR LF结尾\n",
    "no change but line ends: every line would end in CR LF\n"};

// Each language is two literals that the compiler joins into one text; the comma after the second
// literal is what separates Chinese from English. The two lines have the form of a unified diff's
// header.
inline constexpr Message kDiffHeader{
    "--- TOOLS.INI 修改前\n"
    "+++ TOOLS.INI 修改后\n",
    "--- TOOLS.INI before\n"
    "+++ TOOLS.INI after\n"};

inline constexpr Message kNoChange{
    "没有改动\n",
    "no change\n"};

// Order in the script counts: a remove section works with the link section before it, so one that
// stands first has nothing to act on.
inline constexpr Message kRemoveBeforeLink{
    "链接节之前的移除节不起作用",
    "a remove section before any link section does nothing"};

inline constexpr Message kEntryWithoutPlace{
    "此条目不会写入: TOOLS.INI中\"[C51]\"及其后(标记块之外)没有含有其标记或\"TDRV\"的行",
    "the entry would not be written: TOOLS.INI has no line at or after \"[C51]\", outside marker blocks, that holds its tag or \"TDRV\""};

// Among several kit sections the first one wins, whereas among repeated keys the last value wins,
// as kKitKeyRepeated says.
inline constexpr Message kOnlyFirstKitSection{
    "只有第一个安装包节有效: 已跳过此节",
    "only the first kit section counts: this one is passed over"};

// The known keys are written out in both texts; a key that is added to the kit section has to be
// added here too, as nothing in this check compares the list.
inline constexpr Message kUnknownKitKey{
    "{1}不是安装包节的键(Name, Publisher, Version, Language): 已跳过",
    "{1} is no key of a kit section (Name, Publisher, Version, Language): it is passed over"};

inline constexpr Message kBadKitValue{
    "{1}的值含有控制字符或超过{2}个字符: 已跳过",
    "the value of {1} holds a control character or more than {2} characters: it is passed over"};

// A script may also say auto, which the /lang= option in kUsageLang does not offer.
inline constexpr Message kUnknownLanguage{
    "Language的值{1}不是zh, en或auto: 已跳过",
    "the value {1} of Language is none of zh, en and auto: it is passed over"};

inline constexpr Message kKitKeyRepeated{
    "{1}= 出现了{2}次: 运行时使用最后一个值{3}",
    "{1}= is given {2} times: the run takes the last one, {3}"};

inline constexpr Message kKitWithoutName{
    "安装包节没有给出Name=: 此安装包不会登记",
    "the kit section gives no Name=: the kit registers nothing"};

inline constexpr Message kNoDllToTell{
    "没有DLL文件夹: 无法确定安装包的文件",
    "there is no folder DLL: the files of the kit cannot be told"};

// A heading; the four messages after it are indented by four blanks and tell, file by file, what
// an uninstall would do.
inline constexpr Message kKitFilesIn{
    "安装包在{1}中的文件:\n",
    "the kit's files in {1}:\n"};

inline constexpr Message kNotThere{
    "    不存在: {1}\n",
    "    not there: {1}\n"};

inline constexpr Message kWouldDelete{
    "    将删除{1}\n",
    "    would delete {1}\n"};

inline constexpr Message kWouldKeep{
    "    将保留{1}: 内容与安装包的不同\n",
    "    would keep {1}: its bytes differ from the kit's\n"};

// A file that cannot be read is treated like one that differs: without proof that the bytes are
// the kit's, it stays.
inline constexpr Message kCannotCompare{
    "    无法比较{1}: 不会删除它\n",
    "    cannot compare {1}: it would not be deleted\n"};

// The tag finds more than the section's own lines. It is a warning because removal goes by the
// tag, so the foreign line {1} is lost with the others.
inline constexpr Message kAlsoTakenOut{
    "行{1}含有此节的标记, 但不是此节的行: 它也会被移除",
    "the line {1} holds one of this section's tags but is none of its lines: it would be taken out too"};

inline constexpr Message kLinkElsewhere{
    "{1}是指向别处的链接: 为安全起见, 运行不会向此Keil安装写入任何内容",
    "{1} is a link that points elsewhere: for safety a run would write nothing to this Keil installation"};

inline constexpr Message kNoSection{
    "脚本中没有任何节: 运行不会做任何事",
    "the script has no section: a run does nothing"};

inline constexpr Message kMarkerInsideSection{
    "{1}位于第{2}行开始的{3}中, 该节在它之前没有结束行: 它{4}",
    "{1} stands inside the {3} begun at line {2}, which has no end line before it: it is {4}"};

inline constexpr Message kReadAsText{
    "被当作文字打印",
    "printed as text"};

inline constexpr Message kReadAsKitLine{
    "被当作安装包信息的一行读取",
    "read as a line of the kit's name"};

inline constexpr Message kReadAsEntry{
    "被当作驱动条目读取",
    "read as an entry"};

// The same condition as in kReasonKeilUnsafe, but told as a finding ahead of the run, with its
// result: the driver could still be installed, only the registration is left out.
inline constexpr Message kKeilFolderUnsafeToRegister{
    "Keil目录含有双引号, 百分号或控制字符: 不会登记此安装包",
    "the Keil folder holds a double quote, a percent sign or a control character: the kit would not be registered"};

inline constexpr Message kWouldFoldIn{
    "将合并条目{1}, 用于{2}\n",
    "would fold in the entry {1} for {2}\n"};

inline constexpr Message kListsNoFolder{
    "{1}没有列出Keil目录\n",
    "{1} lists no Keil folder\n"};

// {2} is a number. kListsNoFolder is the separate text for none, so a line that ends in this colon
// has at least one folder to follow.
inline constexpr Message kListsFolders{
    "{1}列出{2}个Keil目录:",
    "{1} lists {2}:"};

// Two steps in one text: the folder always leaves the list, while the entry and the kept copies go
// only with the last folder. With two folders listed, the first uninstall leaves the entry in
// place.
inline constexpr Message kWouldTakeOutOfList{
    "将从列表中移除{1}, 列表为空时移除条目和保留的副本\n",
    "would take {1} out of the list, and remove the entry and the kept copies when the list is empty\n"};

inline constexpr Message kWouldRegister{
    "将在\"应用和功能\"中登记: {1}, 显示为{2}\n",
    "would register in Apps & features: {1}, shown as {2}\n"};

// Said by /repair.
inline constexpr Message kRepairWhole{
    "已完整, 无需修复: {1}\n",
    "whole already, nothing to repair: {1}\n"};

inline constexpr Message kRepairCannot{
    "无法修复{1}: {2}\n",
    "cannot repair {1}: {2}\n"};

// The quotes enclose the whole option, so that a folder with blanks stays one argument. The folder
// put in must not end in a backslash: "/keil=C:\Keil\" would make the closing quote part of the
// argument, the case kQuoteInArgument describes.
inline constexpr Message kDropGoneFolder{
    "    把它从登记中去掉: /uninstall \"/keil={1}\"\n",
    "    to take it off the entry: /uninstall \"/keil={1}\"\n"};

inline constexpr Message kReasonFolderGone{
    "文件夹已不存在",
    "the folder is gone"};

inline constexpr Message kNothingToRepair{
    "此安装包的登记中没有任何Keil目录, 无可修复\n",
    "the kit's entry lists no Keil folder: nothing to repair\n"};

inline constexpr Message kRepairNotListed{
    "此安装包的登记中没有这个Keil目录:",
    "The kit's entry does not list this Keil folder: "};

// A folder that holds another version is mended by the copy kept of that version, so a repair
// brings back what was installed and does not change the version.
inline constexpr Message kWouldRepairWithCopy{
    "将由版本{1}的副本修复{2}\n",
    "would repair {2} with the kept copy of version {1}\n"};

inline constexpr Message kListRepairable{
    "    /repair 可将其修复\n",
    "    /repair makes it whole\n"};

// The bar cannot be part of a Windows file name, so it separates the two values without doubt.
inline constexpr Message kWouldList{
    "将列出{1}|{2}\n",
    "would list {1}|{2}\n"};

inline constexpr Message kWouldKeepCopy{
    "将保留安装包的副本: {1}\n",
    "would keep a copy of the kit as {1}\n"};

inline constexpr Message kNoProgramFilesShown{
    "(注册表中没有Program Files文件夹)",
    "(no Program Files folder in the registry)"};

inline constexpr Message kUsageIntro{
    "LinkSetup按安装脚本的要求, 把调试器的驱动安装到Keil C51中\n",
    "LinkSetup installs a debug adapter's driver into Keil C51, as its install script says.\n"};

inline constexpr Message kUsageOneFileKit{
    "本程序自带安装包: 安装脚本和驱动文件都在程序内\n",
    "This program holds its kit inside itself: the script and the driver files.\n"};

// The order in the text is the order of the search: the working directory first, the program's own
// folder only when the first holds no kit.
inline constexpr Message kUsageFolderKit{
    "安装包是工作目录中的CFG\\Link_Info.ini和DLL\\中的文件,\n"
    "工作目录中没有时, 使用程序所在目录中的\n",
    "The kit is CFG\\Link_Info.ini and the files of DLL\\ in the working directory,\n"
    "or beside the program when the working directory holds none.\n"};

// The usage text, line by line: each command and option has its line, in
// the order of the command table.

inline constexpr Message kUsageInstall{
    "  (无参数)          安装, 然后等待按键\n",
    "  (no argument)     install, then wait for a key\n"};

// Every option line has its description begin at column 20, counted from 0: two blanks, the
// option, then blanks up to there. Nothing checks this, so a longer option needs its blanks
// counted anew.
inline constexpr Message kUsageUnattended{
    "  /S                安装, 不询问, 不暂停\n",
    "  /S                install without asking or pausing\n"};

// These exit codes hold for /check alone: 1 means warnings here, but a step that did not happen in
// kUsageFooter.
inline constexpr Message kUsageCheck{
    "  /check            显示安装会做什么, 不做任何改动 (退出码 0: 正常, 1: 有警告, 2: 没有Keil)\n",
    "  /check            show what an install would do, change nothing (exit 0: fine, 1: warnings, 2: no Keil)\n"};

inline constexpr Message kUsageUninstall{
    "  /uninstall        移除本安装包装入的内容 (与 /S 一起: 不暂停)\n",
    "  /uninstall        take out what this kit put in (with /S: without pausing)\n"};

inline constexpr Message kUsageRepair{
    "  /repair           修复本安装包在登记的每个Keil目录中的内容 (与 /keil= 一起: 只修复该目录)\n",
    "  /repair           make this kit whole again in each Keil folder its entry lists (with /keil=: that one)\n"};

// Chinese characters take two columns on the console, so the blanks differ between the languages:
// 2 + 12 + 6 = 20 for /keil=<路径> and 2 + 10 + 8 = 20 for /keil=PATH.
inline constexpr Message kUsageKeil{
    "  /keil=<路径>      使用<路径>中的Keil\n",
    "  /keil=PATH        use the Keil installation in PATH\n"};

inline constexpr Message kUsageLog{
    "  /log=<路径>       把运行记录追加到<路径> (UTF-8)\n",
    "  /log=PATH         append the run's transcript to PATH (UTF-8)\n"};

inline constexpr Message kUsagePack{
    "  /pack=<文件>      把安装包打包成单文件安装包<文件>\n",
    "  /pack=FILE        pack the kit into the one-file kit FILE\n"};

inline constexpr Message kUsageBase{
    "  /base=<程序>      与 /pack= 一起: 用<程序>的副本生成<文件>, 而不是用本程序\n",
    "  /base=EXE         with /pack=: make FILE of a copy of EXE, not of this program\n"};

inline constexpr Message kUsageUnpack{
    "  /unpack=<文件夹>  把本程序自带的安装包写入新建的<文件夹>\n",
    "  /unpack=FOLDER    write this program's own kit into the new FOLDER\n"};

inline constexpr Message kUsageList{
    "  /list             列出所有Keil及本安装包在其中的状态 (加 /json: 输出JSON)\n",
    "  /list             every Keil installation and this kit's state in each (with /json: as JSON)\n"};

inline constexpr Message kUsageJson{
    "  /json             与 /list 一起: 以一个JSON文档输出 (UTF-8)\n",
    "  /json             with /list: as one JSON document (UTF-8)\n"};

inline constexpr Message kUsageAll{
    "  /all              装入每一个能装入驱动的Keil (与 /uninstall 一起: 从每一个中移除)\n",
    "  /all              install into every Keil that can take the driver (with /uninstall: out of every one)\n"};

inline constexpr Message kUsageForce{
    "  /force            安装较旧的驱动, 即使已安装较新的版本\n",
    "  /force            install an older driver, also where a newer version is installed\n"};

inline constexpr Message kUsageLang{
    "  /lang=zh|en       信息的语言: zh 中文, en 英文\n",
    "  /lang=zh|en       the language of the messages: zh Chinese, en English\n"};

inline constexpr Message kUsageVersion{
    "  /version          本程序的版本, 以及单文件安装包的名称和版本\n",
    "  /version          the program's version, and a one-file kit's\n"};

inline constexpr Message kUsageHelp{
    "  /?, /h, /help     本说明\n",
    "  /?, /h, /help     this text\n"};

// Begins with an empty line to set itself off from the option lines, and ends in a colon because a
// list of commands with their options belongs after it.
inline constexpr Message kUsageTakes{
    "\n"
    "各命令可用的选项 (/S 和 /lang= 可用于所有命令, /force 不能与 /uninstall 一起使用):\n",
    "\n"
    "The options each command takes (/S and /lang= go with all, /force never with /uninstall):\n"};

// {1} is the list of commands by rank; the order in which they stand on the command line does not
// matter.
inline constexpr Message kUsageWins{
    "同时给出几个命令时, 以下面先列出的为准: {1}\n",
    "Where several commands are given, the first of these counts: {1}\n"};

// Stands for the install where a command's name is expected, since that run has none.
inline constexpr Message kUsageNoArgument{
    "(无参数)",
    "(no argument)"};

inline constexpr Message kUsageAsShown{
    " (与所显示的命令相同)",
    " (as the command it shows)"};

// The first literal is only an empty line. The Chinese text has fewer lines than the English one,
// which is allowed: just the placeholders must match, and here there are none. The codes 1618,
// 1638 and 1639 are those that Windows Installer uses for similar cases, so tools that deploy
// software already know them.
inline constexpr Message kUsageFooter{
    "\n"
    "选项以 /, -- 或 - 开头; 其他参数都会停止运行 (退出码 1639)\n"
    "退出码 0: 完成; 1: 有步骤没有完成 (运行时会说明); 1618: 另一个LinkSetup\n"
    "占用TOOLS.INI超过30秒, 请稍后再试\n"
    "1638: 已安装较新的驱动, 未做任何改动 (用 /force 安装这个版本)\n",
    "\n"
    "Options start with /, -- or -; any other argument stops the run (exit code 1639).\n"
    "Exit code 0: done; 1: something did not happen (the run says what); 1618: another\n"
    "LinkSetup kept TOOLS.INI busy for 30 seconds, try again later.\n"
    "1638: a newer driver is installed, nothing was changed (/force installs this one).\n"};

}  // namespace messages
}  // namespace app
