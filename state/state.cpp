/*
 * Owns the process-wide state and derives a path from it.
 */
#include "state/state.h"

namespace app {

State& Global() {
  static State state;
  return state;
}

std::string ProgramDirPlain() {
  std::string dir = Global().programDir;
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

}  // namespace app
