// The console messages as the tests expect them: code page 936 (GBK)
// bytes, written out here on their own rather than taken from the program,
// so that a wrong byte in the program shows.
#pragma once

#include <string>

namespace testing_support::bytes {

// "没有找到Keil应用安装记录\n": no Keil installation record was found.
inline const std::string kNoKeil = "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd" "Keil" "\xd3\xa6\xd3\xc3\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc\n";
// "可用 /keil=<Keil目录> 指定Keil的位置\n": /keil= names where Keil is.
inline const std::string kKeilHint =
    "\xbf\xc9\xd3\xc3 /keil=<Keil\xc4\xbf\xc2\xbc> \xd6\xb8\xb6\xa8" "Keil" "\xb5\xc4\xce\xbb\xd6\xc3\n";
// "Keil安装记录:\n": Keil installation records.
inline const std::string kRecords = "Keil\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc:\n";
// "    名称:" (name) and "    位置:" (location).
inline const std::string kName = "    \xc3\xfb\xb3\xc6:";
inline const std::string kLocation = "    \xce\xbb\xd6\xc3:";
// "安装位置:": the installation used.
inline const std::string kInstallLocation = "\xb0\xb2\xd7\xb0\xce\xbb\xd6\xc3:";
// "指定的Keil目录不存在:": the /keil= folder does not exist.
inline const std::string kKeilFolderMissing = "\xd6\xb8\xb6\xa8\xb5\xc4" "Keil" "\xc4\xbf\xc2\xbc\xb2\xbb\xb4\xe6\xd4\xda:";
// "登记中列出的Keil目录已不存在:": the Keil folder that the entry lists is no longer there.
inline const std::string kListedKeilFolderGone =
    "\xb5\xc7\xbc\xc7\xd6\xd0\xc1\xd0\xb3\xf6\xb5\xc4" "Keil" "\xc4\xbf\xc2\xbc\xd2\xd1\xb2\xbb\xb4\xe6\xd4\xda:";
// "驱动文件复制失败\n": copying the driver files failed.
inline const std::string kCopyFailed = "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xb8\xb4\xd6\xc6\xca\xa7\xb0\xdc\n";
// "    原因:DLL文件夹中没有文件\n": the kit has no driver file.
inline const std::string kReasonNoDriverFile =
    "    \xd4\xad\xd2\xf2:DLL\xce\xc4\xbc\xfe\xbc\xd0\xd6\xd0\xc3\xbb\xd3\xd0\xce\xc4\xbc\xfe\n";
// "    原因:Keil目录含有双引号, 百分号或控制字符: 它不能放入命令行\n": why a
// named kit is not registered for that folder.
inline const std::string kReasonKeilUnsafe =
    "    \xd4\xad\xd2\xf2:Keil\xc4\xbf\xc2\xbc\xba\xac\xd3\xd0\xcb\xab\xd2\xfd\xba\xc5, "
    "\xb0\xd9\xb7\xd6\xba\xc5\xbb\xf2\xbf\xd8\xd6\xc6\xd7\xd6\xb7\xfb: \xcb\xfc\xb2\xbb\xc4\xdc\xb7\xc5\xc8\xeb\xc3\xfc\xc1\xee\xd0\xd0\n";
// "TOOLS.INI更新失败:": updating TOOLS.INI failed (its path follows).
inline const std::string kToolsIniFailed = "TOOLS.INI\xb8\xfc\xd0\xc2\xca\xa7\xb0\xdc:";
// "驱动条目未能写入TOOLS.INI:": an entry found no place in TOOLS.INI.
inline const std::string kEntryNotWritten = "\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf\xce\xb4\xc4\xdc\xd0\xb4\xc8\xeb" "TOOLS.INI:";
// "Keil uVision正在运行, 请先关闭它, 否则它退出时会改回TOOLS.INI\n": uVision
// runs; close it first, or it changes TOOLS.INI back when it exits.
inline const std::string kUvisionRuns =
    "Keil uVision\xd5\xfd\xd4\xda\xd4\xcb\xd0\xd0, \xc7\xeb\xcf\xc8\xb9\xd8\xb1\xd5\xcb\xfc, "
    "\xb7\xf1\xd4\xf2\xcb\xfc\xcd\xcb\xb3\xf6\xca\xb1\xbb\xe1\xb8\xc4\xbb\xd8" "TOOLS.INI\n";
// "已从TOOLS.INI移除:": taken out of TOOLS.INI.
inline const std::string kRemovedLine = "\xd2\xd1\xb4\xd3" "TOOLS.INI" "\xd2\xc6\xb3\xfd:";
// "文件已删除:": file deleted.
inline const std::string kFileDeleted = "\xce\xc4\xbc\xfe\xd2\xd1\xc9\xbe\xb3\xfd:";
// "文件与安装包不同, 未删除:": the file differs from the kit's, not deleted.
inline const std::string kFileDiffers =
    "\xce\xc4\xbc\xfe\xd3\xeb\xb0\xb2\xd7\xb0\xb0\xfc\xb2\xbb\xcd\xac, \xce\xb4\xc9\xbe\xb3\xfd:";
// "驱动文件删除失败:": deleting a driver file failed.
inline const std::string kDeleteFailed = "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xc9\xbe\xb3\xfd\xca\xa7\xb0\xdc:";
// "没有找到DLL文件夹\n": no DLL folder.
inline const std::string kNoDllFolder = "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd" "DLL" "\xce\xc4\xbc\xfe\xbc\xd0\n";
// "此Keil中没有本安装包的内容:": this Keil holds nothing of this kit.
inline const std::string kNothingOfKit =
    "\xb4\xcb" "Keil" "\xd6\xd0\xc3\xbb\xd3\xd0\xb1\xbe\xb0\xb2\xd7\xb0\xb0\xfc\xb5\xc4\xc4\xda\xc8\xdd:";
// "正在等待另一个安装程序...\n": waiting for another installer.
inline const std::string kWaiting = "\xd5\xfd\xd4\xda\xb5\xc8\xb4\xfd\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2...\n";
// "TOOLS.INI正被另一个安装程序使用:": TOOLS.INI is in use by another installer.
inline const std::string kBusy =
    "TOOLS.INI\xd5\xfd\xb1\xbb\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3:";

// "驱动文件正被其他程序使用:": a driver file is in use by another program.
inline const std::string kDriverFileHeld =
    "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3:";
// "驱动文件未能复制:": a driver file did not arrive.
inline const std::string kFileNotCopied = "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xce\xb4\xc4\xdc\xb8\xb4\xd6\xc6:";
// "已恢复原有驱动文件\n": the driver files that were there before are back.
inline const std::string kDriverRestored =
    "\xd2\xd1\xbb\xd6\xb8\xb4\xd4\xad\xd3\xd0\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\n";
// "驱动文件恢复失败:": a driver file could not be put back.
inline const std::string kRestoreFailed = "\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe\xbb\xd6\xb8\xb4\xca\xa7\xb0\xdc:";

// "Keil目录中的链接指向别处, 为安全起见未写入:": a link in the Keil folder points
// elsewhere; nothing was written.
inline const std::string kLinkRefused =
    "Keil\xc4\xbf\xc2\xbc\xd6\xd0\xb5\xc4\xc1\xb4\xbd\xd3\xd6\xb8\xcf\xf2\xb1\xf0\xb4\xa6, "
    "\xce\xaa\xb0\xb2\xc8\xab\xc6\xf0\xbc\xfb\xce\xb4\xd0\xb4\xc8\xeb:";

// "TOOLS.INI正被另一个安装程序使用:": another LinkSetup kept TOOLS.INI busy.
inline const std::string kLockBusy = "TOOLS.INI\xd5\xfd\xb1\xbb\xc1\xed\xd2\xbb\xb8\xf6\xb0\xb2\xd7\xb0\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3:";

// "路径上有链接, 不会跟随它": a link stands on the way and is not followed.
inline const std::string kCauseLink =
    "\xc2\xb7\xbe\xb6\xc9\xcf\xd3\xd0\xc1\xb4\xbd\xd3, \xb2\xbb\xbb\xe1\xb8\xfa\xcb\xe6\xcb\xfc";

// "复制驱动文件:": a one-file kit writes this driver file.
inline const std::string kWritingDriverFile = "\xb8\xb4\xd6\xc6\xc7\xfd\xb6\xaf\xce\xc4\xbc\xfe:";
// "已生成单文件安装包:": the one-file kit is made.
inline const std::string kPacked = "\xd2\xd1\xc9\xfa\xb3\xc9\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc:";
// "单文件安装包生成失败:": making the one-file kit failed.
inline const std::string kPackFailed = "\xb5\xa5\xce\xc4\xbc\xfe\xb0\xb2\xd7\xb0\xb0\xfc\xc9\xfa\xb3\xc9\xca\xa7\xb0\xdc:";
// "安装包已损坏, 请重新下载:": the kit is damaged; download it again.
inline const std::string kKitDamaged =
    "\xb0\xb2\xd7\xb0\xb0\xfc\xd2\xd1\xcb\xf0\xbb\xb5\x2c\x20\xc7\xeb\xd6\xd8\xd0\xc2\xcf\xc2\xd4\xd8:";
// "已解出安装包内容到:": the kit is written out into this folder.
inline const std::string kUnpacked = "\xd2\xd1\xbd\xe2\xb3\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xc4\xda\xc8\xdd\xb5\xbd:";

// "已在"应用和功能"中登记:": registered in Apps & features.
inline const std::string kRegistered =
    "\xd2\xd1\xd4\xda\x22\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc\x22\xd6\xd0\xb5\xc7\xbc\xc7:";
// "登记卸载信息失败:": registering the uninstall information failed.
inline const std::string kRegisterFailed = "\xb5\xc7\xbc\xc7\xd0\xb6\xd4\xd8\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc:";
// "已从"应用和功能"中移除:": removed from Apps & features.
inline const std::string kUnregistered =
    "\xd2\xd1\xb4\xd3\x22\xd3\xa6\xd3\xc3\xba\xcd\xb9\xa6\xc4\xdc\x22\xd6\xd0\xd2\xc6\xb3\xfd:";

// "此目录中没有TOOLS.INI, 不是Keil目录:": the /keil= folder holds no TOOLS.INI.
inline const std::string kNotKeilFolder =
    "\xb4\xcb\xc4\xbf\xc2\xbc\xd6\xd0\xc3\xbb\xd3\xd0" "TOOLS.INI, " "\xb2\xbb\xca\xc7" "Keil" "\xc4\xbf\xc2\xbc:";
// "Keil目录可能是:": the Keil folder may be this one.
inline const std::string kKeilFolderMaybe = "Keil" "\xc4\xbf\xc2\xbc\xbf\xc9\xc4\xdc\xca\xc7:";
// "安装未完成, 保留原有驱动条目\n": the install did not complete; the old entries stay.
inline const std::string kOldEntriesKept =
    "\xb0\xb2\xd7\xb0\xce\xb4\xcd\xea\xb3\xc9, \xb1\xa3\xc1\xf4\xd4\xad\xd3\xd0\xc7\xfd\xb6\xaf\xcc\xf5\xc4\xbf\n";
// "安装失败, 请查看上面的信息\n": the install failed; see above.
inline const std::string kInstallFailed =
    "\xb0\xb2\xd7\xb0\xca\xa7\xb0\xdc, \xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2\n";
// "卸载失败, 请查看上面的信息\n": the uninstall failed; see above.
inline const std::string kUninstallFailed =
    "\xd0\xb6\xd4\xd8\xca\xa7\xb0\xdc, \xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2\n";
// "修复失败, 请查看上面的信息\n": the repair failed; see above.
inline const std::string kRepairFailed =
    "\xd0\xde\xb8\xb4\xca\xa7\xb0\xdc, \xc7\xeb\xb2\xe9\xbf\xb4\xc9\xcf\xc3\xe6\xb5\xc4\xd0\xc5\xcf\xa2\n";
// "无法识别的参数:": an argument the program does not know.
inline const std::string kUnrecognized = "\xce\xde\xb7\xa8\xca\xb6\xb1\xf0\xb5\xc4\xb2\xce\xca\xfd:";
// "解出安装包内容失败:": /unpack failed.
inline const std::string kUnpackFailed = "\xbd\xe2\xb3\xf6\xb0\xb2\xd7\xb0\xb0\xfc\xc4\xda\xc8\xdd\xca\xa7\xb0\xdc:";

// "临时文件无法写入:": the scratch file cannot be written.
inline const std::string kScratchUnwritable = "\xc1\xd9\xca\xb1\xce\xc4\xbc\xfe\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb:";

// "    原因:": the reason of the failure said just before (it follows).
inline const std::string kReason = "    \xd4\xad\xd2\xf2:";
// "    原因:Windows错误1117\n": the cause the fake platform gives a failure
// it was told to make.
inline const std::string kInjectedCause = kReason + "Windows\xb4\xed\xce\xf3" "1117\n";
// "拒绝访问" (access is denied) and "文件夹不存在" (the folder does not exist).
inline const std::string kAccessDenied = "\xbe\xdc\xbe\xf8\xb7\xc3\xce\xca";
inline const std::string kFolderMissing = "\xce\xc4\xbc\xfe\xbc\xd0\xb2\xbb\xb4\xe6\xd4\xda";

// "字节": bytes, after a file's size.
inline const std::string kBytes = "\xd7\xd6\xbd\xda";
// "此程序不含安装包": this program holds no kit.
inline const std::string kNoKitInside = "\xb4\xcb\xb3\xcc\xd0\xf2\xb2\xbb\xba\xac\xb0\xb2\xd7\xb0\xb0\xfc";

}  // namespace testing_support::bytes
