/*
 * Holds the shared scan results, empty until a scan fills them.
 */
#include "discovery/install_list.h"

namespace discovery {

InstallList keilInstalls;
InstallList jlinkInstalls;
InstallList iarInstalls;
std::vector<std::string> unreadableRoots;

}  // namespace discovery
