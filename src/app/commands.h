#pragma once
// The headless subcommands of the dicefuse executable: `dicefuse script` and `dicefuse autoplay`.
// main() hands them its arguments (after the subcommand word) and the function that registers the scenes,
// so the tests can run them in-process on scenes of their own.
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/world.h"

namespace app {

/// The application-wide statics (mode id, mute, dialog and ad flags) as they are when the application
/// starts, for the length of one command: a script or an autoplay run is one run of the application, and
/// in-process callers (the tests) get their values back afterwards.
class FreshApplicationStatics {
public:
    FreshApplicationStatics();
    ~FreshApplicationStatics();
    FreshApplicationStatics(const FreshApplicationStatics&) = delete;
    FreshApplicationStatics& operator=(const FreshApplicationStatics&) = delete;

private:
    int mode_;
    bool sound_, dialogue_, mainMenuAd_;
};

/// `dicefuse script [--store PATH] [--seed N] [FILE]`: runs the commands of FILE (standard input when
/// FILE is absent or "-"). Returns 0, or 2 on a command that cannot run or a bad command line.
int scriptCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                  std::istream& in, std::ostream& out, std::ostream& err);

/// `dicefuse autoplay [--mode M] [--games N] [--seed S] [--store PATH]`: plays whole games as fast as the
/// machine allows and reports each one. Returns 0, 1 when a game could not be played to its end, 2 on a
/// bad command line.
int autoplayCommand(const std::vector<std::string>& args, const engine::SceneBuilder& registerScenes,
                    std::ostream& out, std::ostream& err);

}  // namespace app
