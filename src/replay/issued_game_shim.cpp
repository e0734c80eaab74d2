/*
 * One scan of the head, gameLine, serves both lookups: recordGameId returns the id it finds, and
 * verifyIssuedGame uses the line's offsets to cut it out before verifyRecord replays the rest.
 */
#include "replay/issued_game_shim.h"

namespace {

/// The head's `game ID` line: where it starts and ends in `text`, and the id; nothing when the head has none.
struct GameLine {
    size_t begin = 0, end = 0;
    std::string id;
};

std::optional<GameLine> gameLine(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(at, eol - at);
        // Stopping here keeps a `game ` line among the inputs from being taken for the head's.
        if (line == "inputs" || line.rfind("inputs ", 0) == 0) return std::nullopt;
        // The end takes in the newline, so erasing the range leaves no blank line; a last line
        // without one ends at the text's size.
        if (line.rfind("game ", 0) == 0) return GameLine{at, std::min(eol + 1, text.size()), line.substr(5)};
        at = eol + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> recordGameId(const std::string& text) {
    const auto line = gameLine(text);
    if (!line) return std::nullopt;
    return line->id;
}

namespace replay {

uint64_t stepLimitForMode(int) { return Limits{}.maxSteps; }

platform::RecordVerdict verifyIssuedGame(const std::string& recordText, int score, const platform::IssuedStart& issued,
                                         const VerifyKeys&, const Limits& limits) {
    const auto line = gameLine(recordText);
    // A missing or different id is refused before the costly replay.
    if (!line || line->id != issued.gameId) return {false, "this game was not started here"};
    std::string rest = recordText;
    rest.erase(line->begin, line->end - line->begin);
    return verifyRecord(rest, score, limits);
}

}  // namespace replay
