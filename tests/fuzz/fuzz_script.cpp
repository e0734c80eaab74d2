// The script driver on the real scenes, playing the input as a script on a fresh temporary store. Whatever
// the script, the run ends with status 0 or 2, and its error lines are plain text of bounded length. Inputs
// that ask for more than ten seconds of game time in one command are skipped: they are slow, not hostile
// (the driver's own limits are tested elsewhere).
#include <sstream>

#include "app/commands.h"
#include "fuzz.h"
#include "scenes/scenes.h"

namespace {

bool tooLong(const std::string& script) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string command;
        double amount = 0;
        if (!(words >> command) || (command != "frames" && command != "advance")) continue;
        if (!(words >> amount)) continue;
        if (!(amount <= (command == "frames" ? 600 : 10))) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script = fuzz::text(data, size);
    if (tooLong(script)) return 0;
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = app::scriptCommand({}, registerScenes, in, out, err);
    if (status != 0 && status != 2) fuzz::fail("exit status " + std::to_string(status));
    std::istringstream lines(err.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 1000) fuzz::fail("an error line of " + std::to_string(line.size()) + " bytes");
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fuzz::fail("a control byte in an error line");
    }
    return 0;
}
