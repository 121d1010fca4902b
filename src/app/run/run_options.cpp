#include "app/run/run_options.h"

#include <set>

#include "app/words/messages.h"
#include "platform/platform.h"
#include "toolsini/text_lines.h"

namespace app {
namespace {

// The argument's name (and "=value") without its "/", "--" or "-"; nullopt
// when it has none of them.
std::optional<std::string_view> NameOf(std::string_view argument) {
  for (const std::string_view prefix : {"--", "/", "-"}) {
    if (argument.starts_with(prefix)) return argument.substr(prefix.size());
  }
  return std::nullopt;
}

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (const std::string_view known : names) {
    if (toolsini::EqualsIgnoringCase(name, known)) return true;
  }
  return false;
}

// What the command line asks for, before the modes are weighed.
struct Asked {
  std::set<Mode> modes;  // the arguments that choose a command, given
  std::optional<std::string> refused;  // the first argument not understood
  bool Add(Mode mode) { return modes.insert(mode), true; }
};

// Reads one argument into `asked` and `parsed`; false when it is not
// understood.
bool ReadArgument(std::string_view argument, Asked& asked, RunOptions& parsed) {
  const auto given = [&](Option option) {
    parsed.given.emplace_back(option, std::string(argument));
    return true;
  };
  // The C runtime made a quote part of it: a value typed with a backslash
  // right before its closing quote swallowed the rest of the line.
  if (argument.find('"') != std::string_view::npos) return false;
  const std::optional<std::string_view> nameAndValue = NameOf(argument);
  if (!nameAndValue) return false;  // a bare word
  const std::size_t equals = nameAndValue->find('=');
  const std::string_view name = nameAndValue->substr(0, equals);
  if (equals == std::string_view::npos) {
    if (IsOneOf(name, {"?", "h", "help"})) return asked.Add(Mode::kUsage);
    if (IsOneOf(name, {"version"})) return asked.Add(Mode::kVersion);
    if (IsOneOf(name, {"check"})) return asked.Add(Mode::kCheck);
    if (IsOneOf(name, {"s"})) return asked.Add(Mode::kUnattended) && given(Option::kUnattended);
    if (IsOneOf(name, {"uninstall"})) return parsed.uninstall = given(Option::kUninstall);
    if (IsOneOf(name, {"force"})) return parsed.force = given(Option::kForce);
    if (IsOneOf(name, {"list"})) return asked.Add(Mode::kList);
    if (IsOneOf(name, {"json"})) return parsed.json = given(Option::kJson);
    if (IsOneOf(name, {"all"})) return parsed.all = given(Option::kAll);
    if (IsOneOf(name, {"repair"})) return parsed.repair = given(Option::kRepair);
    return false;  // unknown, or a value option without its value
  }
  const std::string value(nameAndValue->substr(equals + 1));
  if (value.empty()) return false;
  if (IsOneOf(name, {"keil"})) {
    parsed.keilRoot = value;
    given(Option::kKeil);
  } else if (IsOneOf(name, {"log"})) {
    parsed.logPath = value;
    given(Option::kLog);
  } else if (IsOneOf(name, {"pack"})) {
    parsed.packOutput = value;
    asked.Add(Mode::kPack);
  } else if (IsOneOf(name, {"base"})) {
    parsed.packBase = value;
    given(Option::kBase);
  } else if (IsOneOf(name, {"unpack"})) {
    parsed.unpackFolder = value;
    asked.Add(Mode::kUnpack);
  } else if (IsOneOf(name, {"lang"})) {
    parsed.askedLanguage = LanguageNamed(value);
    return parsed.askedLanguage.has_value() && given(Option::kLang);
  } else {
    return false;  // unknown, or a value after a flag
  }
  return true;
}

Mode ModeOf(const Asked& asked) {
  if (asked.refused) return Mode::kRefused;
  for (const auto& command : kCommandArguments) {
    if (asked.modes.count(command.first) > 0) return command.first;
  }
  return Mode::kInstall;
}

}  // namespace

RunOptions::RunOptions(Mode runMode)
    : mode(runMode),
      dryRun(runMode == Mode::kCheck),
      pauseAtEnd(runMode == Mode::kInstall),
      pauseForUvision(runMode == Mode::kInstall) {}

RunOptions ParseArguments(std::span<const std::string_view> arguments) {
  Asked asked;
  RunOptions parsed;
  for (const std::string_view argument : arguments) {
    parsed.arguments.emplace_back(argument);
    if (!ReadArgument(argument, asked, parsed) && !asked.refused) asked.refused = std::string(argument);
  }
  RunOptions options(ModeOf(asked));
  if (asked.refused) {
    options.refusedArgument = std::move(*asked.refused);
    // Nobody double-clicks a program with arguments: a refused command line
    // comes from a script or a deployment tool, whose hidden console must
    // never wait for a key.
    options.pauseAtEnd = false;
  }
  options.packOutput = std::move(parsed.packOutput);
  options.packBase = std::move(parsed.packBase);
  options.unpackFolder = std::move(parsed.unpackFolder);
  options.uninstall = parsed.uninstall;
  options.force = parsed.force;
  options.all = parsed.all;
  options.json = parsed.json;
  options.repair = parsed.repair;
  options.keilRoot = std::move(parsed.keilRoot);
  options.logPath = std::move(parsed.logPath);
  options.askedLanguage = parsed.askedLanguage;
  options.arguments = std::move(parsed.arguments);
  options.given = std::move(parsed.given);
  return options;
}

std::optional<Language> LanguageNamed(std::string_view name) {
  if (toolsini::EqualsIgnoringCase(name, "zh")) return Language::kChinese;
  if (toolsini::EqualsIgnoringCase(name, "en")) return Language::kEnglish;
  return std::nullopt;
}

std::optional<Language> KitLanguage(std::string_view value, unsigned uiLanguage) {
  if (toolsini::EqualsIgnoringCase(value, "auto")) {
    return (uiLanguage & 0x3ff) == platform::kPrimaryLanguageChinese ? Language::kChinese : Language::kEnglish;
  }
  return LanguageNamed(value);
}

Language ChooseLanguage(std::optional<Language> asked, std::optional<std::string_view> kitValue,
                        unsigned uiLanguage) {
  if (asked) return *asked;
  if (kitValue) {
    if (const std::optional<Language> kit = KitLanguage(*kitValue, uiLanguage)) return *kit;
  }
  return Language::kChinese;
}

bool IsOtherInstallersSwitch(std::string_view argument) {
  const std::optional<std::string_view> nameAndValue = NameOf(argument);
  if (!nameAndValue) return false;
  if (nameAndValue->size() >= 2 && toolsini::EqualsIgnoringCase(nameAndValue->substr(0, 2), "d=")) return true;
  return IsOneOf(*nameAndValue, {"quiet", "q", "qn", "passive", "silent", "verysilent", "suppressmsgboxes", "norestart"});
}

std::string KeilFolderOf(std::string_view typed) {
  std::string folder = platform::FullPath(std::string(typed));
  for (char& c : folder) c = c == '/' ? '\\' : c;
  const auto isDriveRoot = [&] { return folder.size() == 3 && folder[1] == ':'; };
  while (folder.size() > 1 && folder.back() == '\\' && !isDriveRoot()) folder.pop_back();
  return folder;
}

}  // namespace app
