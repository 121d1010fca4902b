// The program's own console messages: code page 936 (GBK) bytes, each
// with its meaning.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace app::messages {

// "没有找到Keil应用安装记录\n": no Keil installation record was found.
inline constexpr std::string_view kNoKeilFound =
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd"
    "Keil"
    "\xd3\xa6\xd3\xc3\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc\n";
// "可用 /keil=<Keil目录> 指定Keil的位置\n": /keil=<Keil folder> names where Keil is.
inline constexpr std::string_view kKeilHint =
    "\xbf\xc9\xd3\xc3 /keil=<Keil\xc4\xbf\xc2\xbc> \xd6\xb8\xb6\xa8"
    "Keil"
    "\xb5\xc4\xce\xbb\xd6\xc3\n";
// "Keil安装记录:\n": Keil installation records.
inline constexpr std::string_view kKeilRecords =
    "Keil"
    "\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc:\n";
// "    名称:": name.
inline constexpr std::string_view kRecordName = "    \xc3\xfb\xb3\xc6:";
// "    位置:": location.
inline constexpr std::string_view kRecordLocation = "    \xce\xbb\xd6\xc3:";
// "没有找到安装脚本CFG\Link_Info.ini\n": the install script CFG\Link_Info.ini
// was not found.
inline constexpr std::string_view kNoScript =
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe"
    "CFG\\Link_Info.ini\n";
// "驱动文件复制失败\n": copying the driver files failed.
inline constexpr std::string_view kCopyFailed = "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xb8\xb4\xd6\xc6\xca\xa7\xb0\xdc\n";
// "TOOLS.INI更新失败:": updating TOOLS.INI failed (its path follows).
inline constexpr std::string_view kToolsIniFailed = "TOOLS.INI\xb8\xfc\xd0\xc2\xca\xa7\xb0\xdc:";
// "Keil uVision正在运行, 请先关闭它, 否则它退出时会改回TOOLS.INI\n": Keil
// uVision is running; close it first, or it changes TOOLS.INI back when it
// exits.
inline constexpr std::string_view kUvisionRuns =
    "Keil uVision"
    "\xd5\xfd\xd4\xda\xd4\xcb\xd0\xd0, \xc7\xeb\xcf\xc8\xb9\xd8\xb1\xd5\xcb\xfc, "
    "\xb7\xf1\xd4\xf2\xcb\xfc\xcd\xcb\xb3\xf6\xca\xb1\xbb\xe1\xb8\xc4\xbb\xd8"
    "TOOLS.INI\n";

// "安装位置:": the Keil installation used (its folder follows).
inline constexpr std::string_view kInstallLocation =
    "\xb0\xb2\xd7\xb0\xce\xbb\xd6\xc3"
    ":";

// "指定的Keil目录不存在:": the Keil folder named with /keil= does not exist (the path follows).
inline constexpr std::string_view kKeilFolderMissing =
    "\xd6\xb8\xb6\xa8\xb5\xc4"
    "Keil"
    "\xc4\xbf\xc2\xbc\xb2\xbb\xb4\xe6\xd4\xda"
    ":";

// "驱动条目未能写入TOOLS.INI:": a driver entry found no place in TOOLS.INI (the script line follows).
inline constexpr std::string_view kEntryNotWritten =
    "\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf\xce\xb4\xc4\xdc\xd0\xb4\xc8\xeb"
    "TOOLS.INI:";

// "安装脚本是UTF-16编码, 请另存为UTF-8或ANSI\n": the install script is UTF-16; save it as UTF-8 or ANSI.
inline constexpr std::string_view kScriptUtf16 =
    "\xb0\xb2\xd7\xb0\xbd\xc5\xb1\xbe\xca\xc7"
    "UTF-16"
    "\xb1\xe0\xc2\xeb"
    ", "
    "\xc7\xeb\xc1\xed\xb4\xe6\xce\xaa"
    "UTF-8"
    "\xbb\xf2"
    "ANSI\n";

// "已从TOOLS.INI移除:": taken out of TOOLS.INI (the line follows).
inline constexpr std::string_view kRemovedLine =
    "\xd2\xd1\xb4\xd3"
    "TOOLS.INI"
    "\xd2\xc6\xb3\xfd"
    ":";

// "文件已删除:": file deleted (its path follows).
inline constexpr std::string_view kFileDeleted =
    "\xce\xc4\xbc\xfe\xd2\xd1\xc9\xbe\xb3\xfd"
    ":";

// "文件与安装包不同, 未删除:": the file differs from the kit's, not deleted (its path follows).
inline constexpr std::string_view kFileDiffers =
    "\xce\xc4\xbc\xfe\xd3\xeb\xb0\xb2\xd7\xb0\xb0\xfc\xb2\xbb\xcd\xac"
    ", "
    "\xce\xb4\xc9\xbe\xb3\xfd"
    ":";

// "驱动文件删除失败:": deleting a driver file failed (its path follows).
inline constexpr std::string_view kDeleteFailed =
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xc9\xbe\xb3\xfd\xca\xa7\xb0\xdc"
    ":";

// "没有找到DLL文件夹\n": the DLL folder was not found.
inline constexpr std::string_view kNoDllFolder =
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd"
    "DLL"
    "\xce\xc4\xbc\xfe\xbc\xd0\n";

// "此Keil中没有本安装包的内容:": this Keil holds nothing of this kit (its folder follows).
inline constexpr std::string_view kNothingOfKit =
    "\xb4\xcb"
    "Keil"
    "\xd6\xd0\xc3\xbb\xd3\xd0\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xc4\xda\xc8\xdd"
    ":";

// "正在等待另一个安装程序...\n": waiting for another installer.
inline constexpr std::string_view kWaitingForLock =
    "\xd5\xfd\xd4\xda\xb5\xc8\xb4\xfd\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2"
    "...\n";

// "TOOLS.INI正被另一个安装程序使用:": TOOLS.INI is in use by another installer (its path follows).
inline constexpr std::string_view kLockBusy =
    "TOOLS.INI"
    "\xd5\xfd\xb1\xbb\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3"
    ":";

// "驱动文件正被其他程序使用:": a driver file is in use by another program (its path follows).
inline constexpr std::string_view kDriverFileHeld =
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3"
    ":";

// "驱动文件未能复制:": a driver file did not arrive (its name follows).
inline constexpr std::string_view kFileNotCopied =
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xce\xb4\xc4\xdc\xb8\xb4\xd6\xc6"
    ":";

// "已恢复原有驱动文件\n": the driver files that were there before are back.
inline constexpr std::string_view kDriverRestored =
    "\xd2\xd1\xbb\xd6\xb8\xb4\xd4\xad\xd3\xd0\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\n";

// "驱动文件恢复失败:": a driver file could not be put back (its path follows).
inline constexpr std::string_view kRestoreFailed =
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xbb\xd6\xb8\xb4\xca\xa7\xb0\xdc"
    ":";

// "Keil目录中的链接指向别处, 为安全起见未写入:": a link in the Keil folder points
// elsewhere; for safety nothing was written (the path of the link follows).
inline constexpr std::string_view kLinkRefused =
    "Keil"
    "\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4\xc1\xb4\xbd\xd3\xd6\xb8\xcf\xf2\xb1\xf0\xb4\xa6"
    ", "
    "\xce\xaa\xb0\xb2\xc8\xab\xc6\xf0\xbc\xfb\xce\xb4\xd0\xb4\xc8\xeb"
    ":";

// "复制驱动文件:": a one-file kit writes this driver file (its path follows).
inline constexpr std::string_view kWritingDriverFile = "\xb8\xb4\xd6\xc6\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe:";

// "已生成单文件安装包:": the one-file kit is made (its path follows).
inline constexpr std::string_view kPacked = "\xd2\xd1\xc9\xfa\xb3\xc9\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc:";

// "单文件安装包生成失败:": making the one-file kit failed (the reason follows).
inline constexpr std::string_view kPackFailed = "\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc\xc9\xfa\xb3\xc9\xca\xa7\xb0\xdc:";

// "安装包已损坏, 请重新下载:": the kit inside the program is damaged; download
// it again (the program's path follows).
inline constexpr std::string_view kKitDamaged =
    "\xb0\xb2\xd7\xb0\xb0\xfc\xd2\xd1\xcb\xf0\xbb\xb5, \xc7\xeb\xd6\xd8\xd0\xc2\xcf\xc2\xd4\xd8:";

// "已解出安装包内容到:": the kit is written out into this folder (it follows).
inline constexpr std::string_view kUnpacked = "\xd2\xd1\xbd\xe2\xb3\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xc4\xda\xc8\xdd\xb5\xbd:";

// "已在"应用和功能"中登记:": registered in Apps & features (the display name
// follows).
inline constexpr std::string_view kRegistered =
    "\xd2\xd1\xd4\xda\x22\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc\x22\xd6\xd0\xb5\xc7\xbc\xc7:";

// "登记卸载信息失败:": registering the uninstall information failed (the key
// follows).
inline constexpr std::string_view kRegisterFailed = "\xb5\xc7\xbc\xc7\xd0\xb6\xd4\xd8\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc:";

// "已从"应用和功能"中移除:": removed from Apps & features (the display name
// follows).
inline constexpr std::string_view kUnregistered =
    "\xd2\xd1\xb4\xd3\x22\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc\x22\xd6\xd0\xd2\xc6\xb3\xfd:";

// "此目录中没有TOOLS.INI, 不是Keil目录:": the /keil= folder holds no TOOLS.INI: it is no Keil folder (its path follows).
inline constexpr std::string_view kNotKeilFolder =
    "\xb4\xcb\xc4\xbf\xc2\xbc\xd6\xd0\xc3\xbb\xd3\xd0"
    "TOOLS.INI, "
    "\xb2\xbb\xca\xc7"
    "Keil"
    "\xc4\xbf\xc2\xbc"
    ":";

// "Keil目录可能是:": the Keil folder may be this one, above the one named (it follows).
inline constexpr std::string_view kKeilFolderMaybe =
    "Keil"
    "\xc4\xbf\xc2\xbc\xbf\xc9\xc4\xdc\xca\xc7"
    ":";

// "安装未完成, 保留原有驱动条目\n": the install did not complete: a remove section keeps the driver entries that were there.
inline constexpr std::string_view kOldEntriesKept =
    "\xb0\xb2\xd7\xb0\xce\xb4\xcd\xea\xb3\xc9"
    ", "
    "\xb1\xa3\xc1\xf4\xd4\xad\xd3\xd0\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf"
    "\n";

// "安装失败, 请查看上面的信息\n": the install failed; see the messages above.
inline constexpr std::string_view kInstallFailed =
    "\xb0\xb2\xd7\xb0\xca\xa7\xb0\xdc"
    ", "
    "\xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2"
    "\n";

// "卸载失败, 请查看上面的信息\n": the uninstall failed; see the messages above.
inline constexpr std::string_view kUninstallFailed =
    "\xd0\xb6\xd4\xd8\xca\xa7\xb0\xdc"
    ", "
    "\xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2"
    "\n";

// "临时文件无法写入:": the scratch file cannot be written (its path follows).
inline constexpr std::string_view kScratchUnwritable =
    "\xc1\xd9\xca\xb1\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb"
    ":";

// "无法识别的参数:": an argument the program does not know (it follows as typed).
inline constexpr std::string_view kUnrecognizedArgument =
    "\xce\xde\xb7\xa8\xca\xb6\xb1\xf0\xb5\xc4\xb2\xce\xca\xfd"
    ":";

// "解出安装包内容失败:": /unpack failed (the reason follows).
inline constexpr std::string_view kUnpackFailed =
    "\xbd\xe2\xb3\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xc4\xda\xc8\xdd\xca\xa7\xb0\xdc"
    ":";

}  // namespace app::messages

namespace app {

// Writes a message, then a field of the program's own text (a path, a
// name, an argument: UTF-8), then a LF.
inline void WriteField(std::string_view message, std::string_view field) {
  platform::WriteText(message, platform::kCodePageGbk);
  std::string line(field);
  line.push_back('\n');
  platform::WriteText(line, platform::kCodePageOwnText);
}

// Writes a message, then a line of the script or of TOOLS.INI as the bytes
// it is (read as the system's ANSI code page), then a LF.
inline void WriteLineField(std::string_view message, std::string_view scriptLine) {
  platform::WriteText(message, platform::kCodePageGbk);
  std::string line(scriptLine);
  line.push_back('\n');
  platform::WriteText(line, platform::kCodePageAnsi);
}

}  // namespace app
