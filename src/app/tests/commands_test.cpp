/*
 * Checks how a command line becomes a command and how the commands are shown in the usage text.
 * Literal argument lists go through ParseArguments and CommandOf, and RowOf must then give back
 * the row of that same command. The usage text is searched for each row's usage line in table
 * order, and pairs from kCommandArguments are tried both ways round to pin which one sets the
 * mode. The tests share no state of their own.
 */
#include "app/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace app {
namespace {

TEST(CommandTable, EachCommandLineHasOneRow) {
  struct Case {
    std::vector<std::string_view> arguments;
    Command command;
  };
  // Rows with two command arguments pin precedence: /all beats /uninstall, yet /check beats /all,
  // although /all is typed second in both. The misspelt /chek must be refused, not fall back to
  // the install that an empty line means.
  const Case cases[] = {
      {{}, Command::kInstall},
      {{"/S"}, Command::kInstall},
      {{"/S", "/keil=C:\\Keil"}, Command::kInstall},
      {{"/all"}, Command::kAll},
      {{"/uninstall", "/all"}, Command::kAll},
      {{"/uninstall"}, Command::kUninstall},
      {{"/uninstall", "/S"}, Command::kUninstall},
      {{"/repair", "/S"}, Command::kRepair},
      {{"/check"}, Command::kCheck},
      {{"/check", "/uninstall"}, Command::kCheck},
      {{"/check", "/all"}, Command::kCheck},
      {{"/check", "/repair"}, Command::kCheck},
      {{"/list", "/json"}, Command::kList},
      {{"/pack=kit.exe"}, Command::kPack},
      {{"/unpack=kit"}, Command::kUnpack},
      {{"/version"}, Command::kVersion},
      {{"/?"}, Command::kUsage},
      {{"/chek"}, Command::kRefused},
      {{"/repair", "/all"}, Command::kRepair},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string_view argument : c.arguments) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    const Command command = CommandOf(ParseArguments(c.arguments));
    EXPECT_EQ(command, c.command);
    EXPECT_EQ(RowOf(command).command, c.command);
  }
}

TEST(CommandTable, EveryCommandHasItsUsageLineInOrder) {
  for (const Language language : {Language::kChinese, Language::kEnglish}) {
    const std::string usage = UsageText(language, false);
    // Each search starts where the last match ended, so a usage line that is present but out of
    // table order counts as missing.
    std::size_t at = 0;
    for (const CommandRow& row : CommandTable()) {
      SCOPED_TRACE(std::string(row.name));
      EXPECT_EQ(row.run == nullptr, row.command == Command::kOption);
      if (row.command == Command::kRefused) {
        EXPECT_EQ(row.usage, nullptr) << "a refused command line is no command to offer";
        continue;
      }
      if (row.command != Command::kOption) ASSERT_NE(row.usage, nullptr) << "a command without a usage line";
      if (row.usage == nullptr) continue;
      const std::string line(row.usage->In(language));
      const std::size_t found = usage.find(line, at);
      ASSERT_NE(found, std::string::npos);
      at = found + line.size();
      if (!row.name.empty() && language == Language::kEnglish) EXPECT_EQ(line.find(row.name), 2u);
    }
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Of two arguments that choose a command, the one listed first in
// kCommandArguments wins, in whichever order they are given.
TEST(CommandTable, TheFirstCommandArgumentListedWins) {
  // An entry ending in "=" gets the value x, so that the parser does not see an empty value.
  const auto typed = [](std::string_view argument) {
    return std::string(argument) + (argument.ends_with("=") ? "x" : "");
  };
  for (std::size_t i = 0; i < std::size(kCommandArguments); ++i) {
    // Starting at i + 1 keeps entry i the earlier of the pair, so its mode is the one expected for
    // both orders.
    for (std::size_t j = i + 1; j < std::size(kCommandArguments); ++j) {
      const std::string first = typed(kCommandArguments[i].second);
      const std::string second = typed(kCommandArguments[j].second);
      SCOPED_TRACE(first + " over " + second);
      for (const std::vector<std::string_view>& line :
           {std::vector<std::string_view>{first, second}, std::vector<std::string_view>{second, first}}) {
        EXPECT_EQ(ParseArguments(line).mode, kCommandArguments[i].first);
      }
    }
  }
  EXPECT_EQ(ParseArguments(std::vector<std::string_view>{}).mode, Mode::kInstall);
}

}  // namespace
}  // namespace app
