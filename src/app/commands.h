#pragma once
// The headless subcommands of the dicefuse executable: `dicefuse script` and `dicefuse autoplay`.
// main() hands them its arguments (after the subcommand word) and the function that registers the scenes,
// so the tests can run them in-process on scenes of their own. Each command makes a world of its own, and so
// is one run of the application: it starts in mode 1 with sound on, whatever ran before it in the process.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/world.h"

namespace app {

/// `dicefuse script [--store PATH] [--seed N] [FILE]`: runs the commands of FILE (standard input when FILE
/// is absent or "-"), recording the games of a named store beside it, as the window does. Returns 0,
/// or 2 on a command that cannot run or a bad command line, or 1 when another dicefuse is playing on the
/// store given (it is not touched).
int scriptCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::istream& in, std::ostream& out, std::ostream& err);

/// `dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH]`: plays whole games as fast as the
/// machine allows and reports each one. Returns 0, 1 when a game could not be played to its end, 2 on a
/// bad command line.
int autoplayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                    std::ostream& out, std::ostream& err);

/// Claims the store at `path` for this session (engine::StoreSessionLock). False, with one "dicefuse: ..." line
/// on `err`, when another dicefuse holds it; a store where no lock can be made is played on, with a warning, and
/// so is every store in a build that cannot lock files, without one.
bool claimStore(engine::StoreSessionLock& lock, const std::string& path, std::ostream& err);

}  // namespace app
