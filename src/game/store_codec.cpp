/*
 * Builds the store keys and converts saved cells, pieces, daily ranks and undo records to and from
 * text. The readers return nothing for text they refuse, so damaged data is told apart from a real
 * value. Numbers go through parseDecimal and comma lists through splitAtCommas, so a change to
 * either reaches several formats at once. Where several spellings could give one value,
 * savedCellIndex and parseSavedPiece write the result back and demand the same text. No state is
 * kept here; only playingDaily looks into a store.
 */
#include "game/store_codec.h"

#include <charconv>

// The index follows the mode with no separator, so cell 12 of mode 1 is "GridTile112". It can be
// read back only because the mode is a single digit.
std::string savedCellKey(int mode, int index) { return "GridTile" + std::to_string(mode) + std::to_string(index); }

// For mode 1, "GridTile15" gives 5 and "GridTile10" gives 0, while "GridTile1" alone has no index
// and gives nothing.
std::optional<int> savedCellIndex(int mode, const std::string& key) {
    const std::string prefix = "GridTile" + std::to_string(mode);
    if (key.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string digits = key.substr(prefix.size());
    // The digit test comes before parseDecimal because that function would accept a minus sign.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::optional<int> index = parseDecimal(digits);
    // "GridTile105" is no key of ours: an index is written without leading zeros.
    if (!index || savedCellKey(mode, *index) != key) return std::nullopt;
    return index;
}

std::string savedScoreKey(int mode) { return std::to_string(mode) + "NewScore"; }

std::string savedPieceKey(int mode) { return std::to_string(mode) + "NextPiece"; }
std::string savedRandomKey(int mode) { return std::to_string(mode) + "SavedRandom"; }
std::string savedRecordKey(int mode) { return std::to_string(mode) + "SavedRecord"; }
std::string issuedGameKey(int mode) { return "IssuedGame" + std::to_string(mode); }

std::string gameIdKey(int slot) { return std::to_string(slot) + "GameId"; }

// An absent key reads as 0, so a store that never held a day's game answers false.
bool playingDaily(const engine::KeyValueStore& store) { return store.getInt(kDailyPlayingKey, 0) == 1; }

// The day must not contain a space, since parseDailyRank ends it at the first one.
std::string formatDailyRank(const DailyRank& r) {
    return r.day + " " + std::to_string(r.rank) + " " + std::to_string(r.of);
}

// "D 3 120" gives day "D", rank 3 of 120. A third space ends up in the last number and two spaces
// together leave the rank empty, so both are refused. The day itself only has to be non-empty. The
// rank is not compared with the total, because a total of 0 means it is not known.
std::optional<DailyRank> parseDailyRank(const std::string& text) {
    const size_t a = text.find(' ');
    const size_t b = a == std::string::npos ? a : text.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos || a == 0) return std::nullopt;
    const std::optional<int> rank = parseDecimal(text.substr(a + 1, b - a - 1));
    const std::optional<int> of = parseDecimal(text.substr(b + 1));
    if (!rank || !of || *rank < 1 || *of < 0) return std::nullopt;
    return DailyRank{text.substr(0, a), *rank, *of};
}

std::string bestScoreKey(int mode) {
    switch (mode) {
        case 1: return "BestScore_easy";
        case 2: return "BestScore_medium";
        case 3: return "BestScore_hard";
        default: return "";
    }
}

// The range test matters: without it the formula would give slot 4 a board of 16 cells.
int boardCellsOf(int mode) {
    // Mode 1 is the 7 x 7 board, each mode above it one row and one column smaller.
    return mode >= 1 && mode <= 3 ? (8 - mode) * (8 - mode) : 0;
}

std::string formatSavedCell(const std::string& cellName, int value) { return cellName + "," + std::to_string(value); }

// from_chars ignores the locale and takes neither a plus sign nor leading spaces. It stops at the
// first character it cannot use, so the end pointer must be checked to refuse "12x"; a number
// beyond int comes back as an error code. Leading zeros pass, so callers that need one exact
// spelling check that themselves.
std::optional<int> parseDecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

std::optional<SavedCellEntry> parseSavedCell(const std::string& text) {
    // The first comma ends the name. In "A,3,4" the number part is therefore "3,4", which the
    // digit test refuses.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0) return std::nullopt;
    const std::string name = text.substr(0, comma);
    const std::string number = text.substr(comma + 1);
    // Only digits: from_chars would take a minus sign, and a second comma means the text is not ours.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::optional<int> value = parseDecimal(number);
    // The missing value is tested first: a digit string too long for an int has no value to
    // compare.
    if (!value || *value < 1 || *value > kHighestDieValue) return std::nullopt;
    return SavedCellEntry{name, *value};
}

// Always returns at least one part: empty text gives one empty string. After a closing comma,
// start equals the text's length, which find and substr both accept, and this yields the final
// empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// Empty parts are skipped, not refused: "3,,5," gives 3 and 5, and empty text gives an empty list.
// The values are not range-checked here.
std::optional<std::vector<int>> parseUndoValues(const std::string& text) {
    std::vector<int> values;
    for (const std::string& part : splitAtCommas(text)) {
        if (part.empty()) continue;
        const std::optional<int> v = parseDecimal(part);
        if (!v) return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

std::string formatUndoValues(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += std::to_string(v) + ",";
    return out;
}

std::string formatUndoCells(const std::vector<std::string>& cellNames) {
    std::string out;
    for (const std::string& n : cellNames) out += n + ",";
    return out;
}

// The last part is dropped whatever it holds, so a name counts only if a comma follows it: "a,b,"
// gives a and b, "a,b" gives only a. Empty text gives no names.
std::vector<std::string> parseUndoCells(const std::string& text) {
    std::vector<std::string> names = splitAtCommas(text);
    names.pop_back();  // the part after the closing comma; splitAtCommas always gives at least one part
    return names;
}

std::string formatSavedPiece(const std::vector<int>& values) { return formatUndoValues(values); }

// "3,5," passes. "3,5" also yields two valid values, but they are written back as "3,5," and the
// text is refused; "03," fails the same way. The comparison is needed because parseUndoValues is
// looser about commas and zeros.
std::optional<std::vector<int>> parseSavedPiece(const std::string& text) {
    std::optional<std::vector<int>> values = parseUndoValues(text);
    if (!values || values->empty() || values->size() > 2) return std::nullopt;
    for (int v : *values)
        if (v < 1 || v > kHighestDieValue) return std::nullopt;
    // Written back it must be the same text: no signs, leading zeros, spaces or missing commas.
    if (formatSavedPiece(*values) != text) return std::nullopt;
    return values;
}
