// Running a command line through the command interpreter, started by its
// full path: an elevated run never starts a cmd.exe that someone put in the
// working directory, the program's folder or a folder of PATH, nor one that
// the environment names.
#pragma once

#include <string>
#include <string_view>

namespace app {

// cmd.exe in the system folder. COMSPEC is not read: a standard user sets
// it, and an elevated uninstall started from Apps & features would run
// what it names.
std::string CommandInterpreter();

// The interpreter's whole command line for one command: its path in
// quotes, "/d" (no AutoRun command of the registry runs first: the user's
// own, which a standard user sets, would run elevated) and "/c" (run the
// command, then end).
std::string InterpreterLine(const std::string& commandLine);

// Runs the command line through that interpreter (InterpreterLine), in
// `folder` (empty: the working directory), and waits for it to end. Its
// exit code, or -1 when nothing could be started.
int RunCommand(const std::string& commandLine, const std::string& folder = {});

// One argument of a program's command line, in double quotes, as the C
// runtime splits it again: the backslashes before the closing quote are
// doubled ("/keil=D:\" becomes "\"/keil=D:\\\\\""). `text` holds no double
// quote (the arguments that reach here cannot).
std::string ProgramArgument(std::string_view text);

}  // namespace app
