// Running a command line through the command interpreter, started by its
// full path: an elevated run never starts a cmd.exe that someone put in the
// working directory, the program's folder or a folder of PATH.
#pragma once

#include <string>
#include <string_view>

namespace app {

// COMSPEC when it names an existing file by an absolute path (whoever
// starts the run may choose the interpreter); cmd.exe in the system folder
// otherwise.
std::string CommandInterpreter();

// Runs the command line through that interpreter ("/c"), in `folder`
// (empty: the working directory), and waits for it to end. Its exit code,
// or -1 when nothing could be started.
int RunCommand(const std::string& commandLine, const std::string& folder = {});

}  // namespace app
