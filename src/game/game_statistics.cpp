/*
 * Brings a player's totals up to date by reading the stored summary, adding the finished records
 * it has not counted, and writing it back if anything changed. updateStatistics drives this under
 * one folder lock: parseStatistics accepts or refuses the old summary, countRecords feeds new
 * records to GameStatistics::count, and formatStatistics produces the new text. The file name in
 * countedThrough is the mark that stops a record being counted twice, so record names have to sort
 * in the order the games were made. A check line closes the text and is tested before any field is
 * read.
 */
#include "game/game_statistics.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <vector>

#include "engine/safe_file.h"
#include "records/records_folder.h"

namespace fs = std::filesystem;

namespace {

// Compared exactly with the first line of a stored summary. Changing this text makes existing
// summaries unreadable: they are moved aside and the totals start again from the records still in
// the folder.
constexpr const char* kMagic = "dicefuse-statistics 1";

/// FNV-1a over the summary's lines: its last line carries it, so a changed or cut summary is seen.
uint64_t checksum(const std::string& text) {
    // The hash is defined by its start value, its multiplier and the order of xor before multiply.
    // Changing any of them makes every stored check line fail.
    uint64_t h = 14695981039346656037ull;
    // Taken as unsigned char so that bytes above 127 are not sign-extended, which would make the
    // result differ between platforms.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::optional<std::string> readFile(const fs::path& p) {
    std::string text;
    if (!engine::readWholeFile(p.string(), text)) return std::nullopt;
    return text;
}

/// Adds the finished records of the folder that come after the newest one counted. From nothing (a summary
/// built again) the mode's best is added too where no kept record is the same game: its own record was let go.
void countRecords(GameStatistics& s, const fs::path& folder, bool fromNothing) {
    // With the error code overload, a folder that cannot be opened gives an empty loop instead of
    // an exception, and nothing is counted.
    std::error_code ec;
    std::vector<fs::path> games, bests;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const fs::path& p = e.path();
        const std::string name = p.filename().string();
        // Plain string order decides what is new. An empty countedThrough sorts before every name,
        // so a fresh summary takes all game records.
        if (isGameRecordName(name) && name > s.countedThrough) games.push_back(p);
        else if (fromNothing && isBestRecordName(name)) bests.push_back(p);
    }
    // Directory order is unspecified. Counting in name order leaves countedThrough on the newest
    // counted record, not on whichever came last in the listing.
    std::sort(games.begin(), games.end());
    std::set<std::string> keptTexts;
    // Returns false for text that does not parse or has no end, so the caller neither remembers it
    // nor moves the mark for it.
    const auto countText = [&s](const std::string& text) {
        std::string why;
        const auto r = parseRecord(text, why);
        if (!r || !r->end) return false;
        s.count(*r);
        return true;
    };
    for (const fs::path& p : games) {
        const auto text = readFile(p);
        if (!text || !countText(*text)) continue;  // unfinished (or unreadable): never counted
        keptTexts.insert(*text);
        // Moved only after a record was counted. If the newest record is still unfinished, the
        // mark stays before it and the next update looks at it again.
        s.countedThrough = p.filename().string();
    }
    // A best record is skipped only when its whole text equals that of a counted game. These files
    // never move countedThrough, which holds names of game records only.
    std::sort(bests.begin(), bests.end());
    for (const fs::path& p : bests)
        if (const auto text = readFile(p); text && !keptTexts.count(*text)) countText(*text);
}

}  // namespace

// Adds to the totals unconditionally, so calling it twice with one record counts the game twice;
// countRecords prevents that. A mode outside 1 to 3 makes mode() throw.
void GameStatistics::count(const GameRecord& r) {
    if (!r.end) return;
    Mode& m = mode(r.mode);
    ++m.played;
    m.best = std::max(m.best, r.end->score);
    m.totalScore += r.end->score;
    m.highestDie = std::max(m.highestDie, r.end->highestDie.value_or(0));
    steps += r.end->steps;
}

std::string formatStatistics(const GameStatistics& s) {
    std::string out = std::string(kMagic) + "\n";
    // An empty mark is written as "-" so the line always carries a value; parseStatistics turns it
    // back into an empty string.
    out += "counted-through " + (s.countedThrough.empty() ? std::string("-") : s.countedThrough) + "\n";
    for (int m = 1; m <= 3; ++m) {
        const GameStatistics::Mode& x = s.mode(m);
        out += "mode " + std::to_string(m) + " " + std::to_string(x.played) + " " + std::to_string(x.best) + " " +
               std::to_string(x.totalScore) + " " + std::to_string(x.highestDie) + "\n";
    }
    out += "steps " + std::to_string(s.steps) + "\n";
    return withStatisticsCheck(out);
}

std::string withStatisticsCheck(const std::string& lines) { return lines + "check " + hexDigits(checksum(lines)) + "\n"; }

std::optional<GameStatistics> parseStatistics(const std::string& text, std::string& why) {
    // The last "check " is taken, and it must start a line. Rebuilding the whole text from what
    // precedes it and comparing also refuses anything added after the check line or a missing
    // final newline.
    const size_t checkAt = text.rfind("check ");
    if (checkAt == std::string::npos || (checkAt > 0 && text[checkAt - 1] != '\n') ||
        withStatisticsCheck(text.substr(0, checkAt)) != text) {
        why = "its check line does not match its contents";
        return std::nullopt;
    }
    std::istringstream in(text.substr(0, checkAt));
    std::string line, tag;
    GameStatistics s;
    if (!std::getline(in, line) || line != kMagic) {
        why = "not a statistics summary of this format";
        return std::nullopt;
    }
    // The check vouches for the bytes; these reads vouch for the meaning.
    bool ok = std::getline(in, line) && line.rfind("counted-through ", 0) == 0;
    // 16 is the length of "counted-through " with its space.
    if (ok) s.countedThrough = line.substr(16) == "-" ? "" : line.substr(16);
    for (int m = 1; ok && m <= 3; ++m) {
        GameStatistics::Mode& x = s.mode(m);
        int number = 0;
        // "mode 2 5 900 3100 6" reads as mode 2 with 5 games, best 900, total 3100 and highest die
        // 6. The modes must come in the order 1, 2, 3, as formatStatistics writes them; a number
        // too large for its field fails the read.
        ok = std::getline(in, line) && (std::istringstream(line) >> tag >> number >> x.played >> x.best >>
                                        x.totalScore >> x.highestDie) &&
             tag == "mode" && number == m && x.played >= 0 && x.best >= 0 && x.totalScore >= 0 &&
             x.highestDie >= 0 && x.highestDie <= kFinalDie;
    }
    // The last getline has to fail: nothing may stand between the steps line and the check line.
    ok = ok && std::getline(in, line) && (std::istringstream(line) >> tag >> s.steps) && tag == "steps" &&
         !std::getline(in, line);
    if (!ok) {
        why = "a line that does not read";
        return std::nullopt;
    }
    return s;
}

GameStatistics updateStatistics(const std::string& folder, engine::Log& log, std::string* notWritten) {
    GameStatistics s;
    if (folder.empty()) return s;
    // Read, counted and written in one hold of the folder: another run's count in between would be undone.
    engine::FolderLock lock(folder);
    const fs::path file = fs::path(folder) / kStatisticsFile;
    // Stays true for a missing or damaged summary, which makes countRecords look at the best
    // records too. After a good read they are left out, because their games are already in the
    // totals.
    bool fromNothing = true;
    if (const auto text = readFile(file)) {
        std::string why;
        if (auto read = parseStatistics(*text, why)) {
            s = *read;
            fromNothing = false;
        } else {
            // Kept aside, not overwritten: it may be wanted to see what went wrong.
            const std::string aside = file.string() + ".damaged";
            std::error_code ec;
            fs::rename(file, aside, ec);
            log.error("statistics: " + file.string() + " is damaged (" + why + "); moved to " + aside +
                      ", counted again from the records there");
        }
    }
    const GameStatistics before = s;
    countRecords(s, folder, fromNothing);
    // An unchanged summary is not rewritten. When the write fails, the caller still gets the new
    // totals, while the older mark on disk lets the next update add the same records again without
    // doubling them.
    if (s != before)
        if (std::string why; !engine::writeFileAtomically(file.string(), formatStatistics(s), why)) {
            if (notWritten) *notWritten = why;
            else log.error("statistics: " + why);
        }
    return s;
}
