// The settings file, read from a file holding the input. Whatever it holds, the log lines it causes are plain
// text of bounded length (a quoted piece of input shows at most 200 bytes, each at most four characters
// escaped): no byte of the file reaches the terminal as a control character.
#include "engine/log.h"
#include "fuzz.h"
#include "scenes/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::freshScratch() / "settings.ini";
    fuzz::writeFile(file, data, size);
    engine::Log log;
    scenes::Settings settings;
    scenes::loadSettingsFile(settings, file.string(), log);
    for (const std::string& line : log.lines()) {
        if (line.size() > file.string().size() + 1000) fuzz::fail("a log line of " + std::to_string(line.size()) + " bytes");
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fuzz::fail("a control byte in a log line");
    }
    return 0;
}
