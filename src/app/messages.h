// The program's own console messages: code page 936 (GBK) bytes, each
// with its meaning.
#pragma once

#include <string_view>

namespace app::messages {

// "没有找到Keil应用安装记录\n": no Keil installation record was found.
inline constexpr std::string_view kNoKeilFound =
    "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd"
    "Keil"
    "\xd3\xa6\xd3\xc3\xb0\xb2\xd7\xb0\xbc\xc7\xc2\xbc\n";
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

}  // namespace app::messages
