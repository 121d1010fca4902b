/*
 * Builds one run's state from a command call, adds the kit's identity read from the script lines,
 * and hands the state to either the JSON or the plain listing, whose result it returns.
 */
#include "app/list.h"

#include "app/keils.h"

namespace app {

int RunList(const CommandCall& call) {
  RunState state(call.options, call.lines, call.kit);
  // Set before either listing receives the state, since the constructor call above is not given
  // the identity.
  state.identity = KitIdentityOf(call.lines, FrameSections(call.lines));
  return call.options.json ? ShowKeilListJson(state) : ShowKeilList(state);
}

}  // namespace app
