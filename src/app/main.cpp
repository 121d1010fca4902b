// LinkSetup: installs a debug adapter's driver into a Keil C51 tool chain,
// as the install script ./CFG/Link_Info.ini beside it says. Arguments are
// ignored; the exit code is always 0.
#include "app/script_runner.h"

int main() { return app::RunScript(); }
