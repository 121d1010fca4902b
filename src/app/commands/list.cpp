/*
 * Lists the Keil installations as text or JSON, from a state built for this call.
 */
#include "app/commands/list.h"

#include "app/run/keils.h"

namespace app {

int RunList(const CommandCall& call) {
  // The table's row for /list does not set servesKeils, so call.state is null here.
  RunState state(call.options, call.lines, call.kit);
  state.identity = KitIdentityOf(call.lines, FrameSections(call.lines));
  return call.options.json ? ShowKeilListJson(state) : ShowKeilList(state);
}

}  // namespace app
