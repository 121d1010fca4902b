#include "app/run/interpreter.h"

#include "platform/platform.h"

namespace app {

std::string CommandInterpreter() { return platform::SystemFolder() + "\\cmd.exe"; }

std::string InterpreterLine(const std::string& commandLine) {
  std::string line(1, '"');
  line.append(CommandInterpreter()).append("\" /d /c ").append(commandLine);
  return line;
}

int RunCommand(const std::string& commandLine, const std::string& folder) {
  return platform::RunCommand(CommandInterpreter(), InterpreterLine(commandLine), commandLine, folder);
}

std::string ProgramArgument(std::string_view text) {
  std::size_t trailing = 0;
  while (trailing < text.size() && text[text.size() - 1 - trailing] == '\\') ++trailing;
  std::string argument;
  argument.reserve(text.size() + trailing + 2);
  argument.push_back('"');
  argument.append(text).append(trailing, '\\').push_back('"');
  return argument;
}

}  // namespace app
