/*
 * Turns game records into lines of text and back. Writing puts the head, the inputs and the
 * optional end one after another, each from its own function, so they can also be written
 * separately. Reading goes through parseGame(): splitSittings() cuts the text where a record
 * starts, parseSitting() checks each piece line by line, and parseGame() then applies the rules
 * between sittings. A refusal gives back an empty result with the reason in `why`. The writer and
 * the parser must change together, and so must anything that feeds the digests. Parsing checks the
 * form of the hashes on the end line but does not recompute them.
 */
#include "records/record_format.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "board/board_model.h"
#include "engine/random.h"
#include "engine/touch_router.h"
#include "engine/utc_day.h"
#include "net/hmac_sha256.h"

namespace {

// First word of each sitting. splitSittings() cuts wherever a line starts with it and a space, so
// no other kind of line may begin that way.
constexpr const char* kMagic = "dicefuse-record";

// Tags of the input lines, by GameRecord::Input::Kind.
constexpr const char* kInputTags[] = {"down",   "move",  "up",       "back",    "pause",
                                      "resume", "key",   "reward",   "adopened", "adclosed", "staged", "quit"};

/// A reward line of format 2 with no receipt.
constexpr const char* kNoReceipt = "-";

// Relies on the touch kinds coming first in the enum, with Up as the last of them.
bool isTouch(GameRecord::Input::Kind k) { return k <= GameRecord::Input::Kind::Up; }
bool isAd(GameRecord::Input::Kind k) {
    return k == GameRecord::Input::Kind::AdOpened || k == GameRecord::Input::Kind::AdClosed;
}

/// Store text may hold anything; in a record it stays on its line.
std::string escapeText(const std::string& s) {
    // The percent sign has to be escaped as well, or text that already holds "%0A" would come back
    // as a line break. It is written as "%250A" and reads back unchanged.
    std::string out;
    for (char c : s) {
        if (c == '%') out += "%25";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

// The strict inverse of escapeText(): a code it does not write, lowercase "%0a" included, gives
// nothing.
std::optional<std::string> unescapeText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // At the end of the text this is shorter than two characters, so a cut-off code matches
        // none of the three and is refused.
        const std::string code = s.substr(i + 1, 2);
        if (code == "25") out += '%';
        else if (code == "0A") out += '\n';
        else if (code == "0D") out += '\r';
        else return std::nullopt;
        i += 2;
    }
    return out;
}

// Mixes in the eight bytes of v, lowest first, whatever the machine's byte order. The
// multiplication is meant to wrap at 64 bits.
uint64_t fnv(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}
constexpr uint64_t kFnvBasis = 14695981039346656037ull;

/// A whole number of the given line, or nothing.
template <class T>
bool readNumber(std::istringstream& in, T& out) {
    in >> out;
    // Tests fail() and not good(), because reading a number that ends the line also sets the
    // end-of-file bit.
    return !in.fail();
}

// Allows trailing white space, and is also true when the read before it already reached the end.
bool atLineEnd(std::istringstream& in) { return (in >> std::ws).eof(); }

/// A number as a field of its line: a space, then its digits. (Appended piece by piece: GCC 12 sees a
/// false overlap in `" " + std::to_string(v)` once it inlines the format.)
template <class T>
void addField(std::string& out, T v) {
    out += ' ';
    out += std::to_string(v);
}

}  // namespace

// Zero-padded to a fixed width, since the parser insists on 16 digits: 255 becomes
// "00000000000000ff". The cast makes the argument fit %llx where uint64_t is another type.
std::string hexDigits(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", (unsigned long long)v);
    return buf;
}

// Writes the lines in the order parseSitting() demands. The format 2 fields are left out when
// empty, because a tag without a value would be refused on reading.
std::string formatRecordHead(const GameRecord& r) {
    std::string out = std::string(kMagic) + " " + std::to_string(r.format) + "\n";
    out += "version " + r.version + "\n";
    out += "mode " + std::to_string(r.mode) + "\n";
    if (r.format >= 2) {
        if (!r.gameId.empty()) out += "game " + r.gameId + "\n";
        if (!r.daily.empty()) out += "daily " + r.daily + "\n";
        if (!r.practice.empty()) out += "practice " + r.practice + "\n";
        if (!r.after.empty()) out += "after " + r.after + "\n";
    }
    out += "seed " + r.seed + "\n";
    for (const auto& [key, value] : r.start) {
        if (const int* v = std::get_if<int>(&value)) out += "start-int " + key + " " + std::to_string(*v) + "\n";
        else out += "start-text " + key + " " + escapeText(std::get<std::string>(value)) + "\n";
    }
    return out + "inputs\n";
}

// Writes the tag, the step and then the fields of that kind, in the order the parser reads them. A
// reward at step 40 with purpose 1 and no receipt is "reward 40 1 -" in format 2 and "reward 40 1"
// in format 1.
std::string formatRecordInput(const GameRecord::Input& in, int format) {
    std::string out = kInputTags[int(in.kind)];
    addField(out, in.step);
    if (isTouch(in.kind)) {
        addField(out, in.x);
        addField(out, in.y);
        addField(out, in.z);
    } else if (in.kind == GameRecord::Input::Kind::Key) {
        addField(out, in.key);
        addField(out, in.ch);
    } else if (in.kind == GameRecord::Input::Kind::Reward) {
        addField(out, in.purpose);
        // Written only by format 2, which always has the field ("-": no receipt came with the reward). A
        // version 1 record's reward line never had one.
        if (format >= 2) out += ' ' + (in.receipt.empty() ? std::string(kNoReceipt) : in.receipt);
    } else if (in.kind == GameRecord::Input::Kind::AdOpened) {
        addField(out, in.network);
    } else if (in.kind == GameRecord::Input::Kind::AdClosed) {
        addField(out, in.network);
        addField(out, in.ending);
    }
    return out + "\n";
}

std::string formatRecordEnd(const GameRecord::End& e) {
    std::string out = "end";
    addField(out, e.score);
    addField(out, e.steps);
    out += ' ' + hexDigits(e.boardHash);
    out += ' ' + hexDigits(e.inputsDigest);
    if (e.highestDie) addField(out, *e.highestDie);
    return out + "\n";
}

bool GameRecord::staged() const {
    return std::any_of(inputs.begin(), inputs.end(), [](const Input& in) { return in.kind == Input::Kind::Staged; });
}

// A record without an end is still valid: it is a sitting that stopped before the game was over.
std::string formatRecord(const GameRecord& r) {
    std::string out = formatRecordHead(r);
    for (const auto& in : r.inputs) out += formatRecordInput(in, r.format);
    if (r.end) out += formatRecordEnd(*r.end);
    return out;
}

// Hashes the inputs in order, most fields whatever the kind. A field that the input's line does
// not carry must therefore keep its default value, or the digest taken before writing would differ
// from the one taken after reading.
uint64_t inputsDigest(const std::vector<GameRecord::Input>& inputs) {
    uint64_t h = kFnvBasis;
    for (const auto& in : inputs) {
        h = fnv(h, uint64_t(in.kind));
        h = fnv(h, in.step);
        // Two 32-bit values share one word. Going through uint32_t keeps a negative low value from
        // spreading its sign over the high half: x = -1 and y = 2 give 0x00000002ffffffff.
        h = fnv(h, uint64_t(uint32_t(in.x)) | uint64_t(uint32_t(in.y)) << 32);
        h = fnv(h, uint64_t(uint32_t(in.z)) | uint64_t(uint32_t(in.purpose)) << 32);
        h = fnv(h, uint64_t(uint32_t(in.key)) | uint64_t(uint32_t(in.ch)) << 32);
        // Only the ad viewer's lines carry these, so the digests of records without them stay as they were.
        if (isAd(in.kind)) h = fnv(h, uint64_t(uint32_t(in.network)) | uint64_t(uint32_t(in.ending)) << 32);
        // Receipts came with format 2: version 1 rewards have none, and their digests stay as they were.
        if (in.kind == GameRecord::Input::Kind::Reward)
            for (unsigned char c : in.receipt) h = fnv(h, c);
    }
    return h;
}

namespace {

/// One sitting's record.
std::optional<GameRecord> parseSitting(const std::string& text, std::string& why) {
    GameRecord r;
    // A missing final newline is refused even when the line looks whole, since "back 12" could be
    // the start of "back 123". Empty text passes here and is reported below.
    if (!text.empty() && text.back() != '\n') {
        why = "truncated: the last line is cut off";
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    // Counts from 1 within this sitting, not within the whole file; parseGame() adds the sitting's
    // number when there are several.
    auto bad = [&](const std::string& what) {
        why = "bad field: line " + std::to_string(n) + ": " + what;
        return std::nullopt;
    };
    // The head, in its fixed order.
    if (!std::getline(lines, line)) {
        why = "truncated: the file is empty";
        return std::nullopt;
    }
    ++n;
    {
        std::istringstream in(line);
        std::string magic;
        int format = 0;
        if (!(in >> magic) || magic != kMagic) {
            why = "not a game record (no \"" + std::string(kMagic) + "\" line)";
            return std::nullopt;
        }
        if (!readNumber(in, format) || !atLineEnd(in)) return bad("the format number");
        if (format < kFirstRecordFormat || format > kRecordFormat) {
            why = "wrong version: record format " + std::to_string(format) + ", this build reads " +
                  std::to_string(kFirstRecordFormat) + " to " + std::to_string(kRecordFormat);
            return std::nullopt;
        }
        r.format = format;
    }
    // These flags enforce the order: a tag is accepted only after the one it must follow, and the
    // flagged ones only once. Anything out of place or repeated ends in the "unexpected" branch.
    bool seenVersion = false, seenMode = false, seenSeed = false, seenInputs = false;
    // The lines format 2 added to the head, between the mode and the seed, each at most once.
    auto headText = [&](std::istringstream& in, std::string& into, bool (*valid)(const std::string&)) {
        std::string v;
        // `into` is set only when the whole line is good, and a second line with the same tag
        // fails because `into` is no longer empty.
        return into.empty() && in >> v && atLineEnd(in) && valid(v) ? (into = v, true) : false;
    };
    while (!seenInputs && std::getline(lines, line)) {
        ++n;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "version" && !seenVersion) {
            if (!(in >> r.version) || !atLineEnd(in)) return bad("version");
            seenVersion = true;
        } else if (tag == "mode" && seenVersion && !seenMode) {
            if (!readNumber(in, r.mode) || r.mode < 1 || r.mode > 3 || !atLineEnd(in)) return bad("mode");
            seenMode = true;
        } else if (r.format >= 2 && seenMode && !seenSeed &&
                   (tag == "game" || tag == "daily" || tag == "practice" || tag == "after")) {
            // A daily and a practice day exclude each other: once either is set, a second line of
            // either kind is refused.
            const bool ok = tag == "game"    ? headText(in, r.gameId, isGameId)
                            : tag == "after" ? headText(in, r.after, [](const std::string& v) {
                                                   // The form sittingDigest() returns: 64 lowercase
                                                   // hexadecimal digits.
                                                   return v.size() == 64 &&
                                                          v.find_first_not_of("0123456789abcdef") == std::string::npos;
                                               })
                            : !r.daily.empty() || !r.practice.empty()
                                ? false
                                : headText(in, tag == "daily" ? r.daily : r.practice, isDay);
            if (!ok) return bad(tag);
        } else if (tag == "seed" && seenMode && !seenSeed) {
            // Takes the rest of the line, because the state may contain spaces. It is tried on a
            // temporary generator, so a bad state is caught here and not when the record is used.
            std::getline(in >> std::ws, r.seed);
            // Records hold the whole state: the short form of a saved game's is not one of theirs.
            if (r.seed.rfind("seed ", 0) == 0 || !engine::Random().setState(r.seed)) return bad("seed");
            seenSeed = true;
        } else if ((tag == "start-int" || tag == "start-text") && seenSeed) {
            std::string key;
            if (!(in >> key)) return bad("start key");
            if (tag == "start-int") {
                int v = 0;
                if (!readNumber(in, v) || !atLineEnd(in)) return bad("start value of " + key);
                r.start.emplace_back(key, v);
            } else {
                std::string rest;
                // Removes only the one separating space, so spaces at the start of the text itself
                // survive. If nothing follows, `rest` stays empty and the value is an empty text.
                if (in.peek() == ' ') in.get();
                std::getline(in, rest);
                auto v = unescapeText(rest);
                if (!v) return bad("start text of " + key);
                r.start.emplace_back(key, *v);
            }
        } else if (tag == "inputs" && seenSeed && atLineEnd(in)) {
            seenInputs = true;
        } else {
            return bad("unexpected \"" + tag + "\"");
        }
    }
    // The lines ran out while still in the head.
    if (!seenInputs) {
        why = "truncated: the record ends before its inputs";
        return std::nullopt;
    }
    while (std::getline(lines, line)) {
        ++n;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        // Holds for a blank line too, so the end line must be the very last.
        if (r.end) return bad("a line after the end");
        if (tag == "end") {
            GameRecord::End e;
            std::string board, digest;
            if (!readNumber(in, e.score) || e.score < 0 || !readNumber(in, e.steps) || !(in >> board >> digest) ||
                board.size() != 16 || digest.size() != 16)
                return bad("end");
            try {
                size_t used = 0;
                e.boardHash = std::stoull(board, &used, 16);
                // stoull stops at the first character that is not a hexadecimal digit, so "12zz"
                // followed by more would give 2 here. A bad first character throws instead and is
                // caught below.
                if (used != 16) return bad("board hash");
                e.inputsDigest = std::stoull(digest, &used, 16);
                if (used != 16) return bad("inputs digest");
            } catch (const std::exception&) {
                return bad("end hashes");
            }
            // Fields added to the end line later are optional, so the records written before them still read.
            if (!atLineEnd(in)) {
                int highest = 0;
                // The limit itself is allowed: the highest die may equal kFinalDie.
                if (!readNumber(in, highest) || highest < 0 || highest > kFinalDie || !atLineEnd(in))
                    return bad("highest die");
                e.highestDie = highest;
            }
            r.end = e;
            continue;
        }
        const auto* tagAt = std::find(std::begin(kInputTags), std::end(kInputTags), tag);
        if (tagAt == std::end(kInputTags)) return bad("unexpected \"" + tag + "\"");
        GameRecord::Input input;
        // The position in the table is the kind, so kInputTags must keep the order of the enum; a
        // new kind needs its tag at the same index.
        input.kind = GameRecord::Input::Kind(tagAt - std::begin(kInputTags));
        if (!readNumber(in, input.step)) return bad("step");
        // Equal steps are fine, as several inputs may fall in one step; only going back is
        // refused.
        if (!r.inputs.empty() && input.step < r.inputs.back().step) return bad("a step before the one above");
        if (isTouch(input.kind) && !(readNumber(in, input.x) && readNumber(in, input.y) && readNumber(in, input.z)))
            return bad("touch point");
        // Enter is the highest key code accepted, so a code placed after it in the enum would need
        // this limit moved. The character has to fit in one byte.
        if (input.kind == GameRecord::Input::Kind::Key &&
            (!readNumber(in, input.key) || input.key < 0 || input.key > int(engine::KeyPress::Code::Enter) ||
             !readNumber(in, input.ch) || input.ch < 0 || input.ch > 255))
            return bad("key");
        // The tag table serves both formats, so a tag that format 1 does not have must be turned
        // away here.
        if (input.kind == GameRecord::Input::Kind::Quit && r.format < 2) return bad("unexpected \"quit\"");
        if (input.kind == GameRecord::Input::Kind::Reward &&
            (!readNumber(in, input.purpose) || input.purpose < 0 || input.purpose > 1))
            return bad("reward purpose");
        if (input.kind == GameRecord::Input::Kind::Reward && r.format >= 2) {
            if (!(in >> input.receipt) || input.receipt.size() > 128 ||
                (input.receipt != kNoReceipt && input.receipt.find_first_not_of("0123456789abcdef") != std::string::npos))
                return bad("reward receipt");
            // Mirrors formatRecordInput(), which writes an empty receipt as "-". Turning it back
            // keeps the placeholder out of inputsDigest().
            if (input.receipt == kNoReceipt) input.receipt.clear();
        }
        if (isAd(input.kind) && (!readNumber(in, input.network) || input.network < 0 || input.network > 1))
            return bad("ad network");
        if (input.kind == GameRecord::Input::Kind::AdClosed &&
            (!readNumber(in, input.ending) || input.ending < 0 || input.ending > GameRecord::Input::kEndedByNetwork))
            return bad("ad ending");
        // Leftover fields are an error, which is also how a receipt on a format 1 reward line is
        // refused.
        if (!atLineEnd(in)) return bad("more than a " + tag + " line holds");
        r.inputs.push_back(input);
    }
    return r;
}

}  // namespace

// Cuts the text without changing it: the pieces put together again give the same bytes, so a
// digest of a piece matches the sitting as written. Anything before the first record line stays in
// the first piece, where parsing refuses it.
std::vector<std::string> splitSittings(const std::string& text) {
    std::vector<std::string> out;
    const std::string mark = std::string(kMagic) + " ";
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        // The next line that starts a record, after this one's first line.
        for (size_t at = text.find('\n', begin); at != std::string::npos && at + 1 < text.size();
             at = text.find('\n', at + 1)) {
            if (text.compare(at + 1, mark.size(), mark) == 0) {
                next = at + 1;
                break;
            }
        }
        // No later record line was found, so this piece runs to the end of the text.
        if (next == begin) next = text.size();
        out.push_back(text.substr(begin, next - begin));
        begin = next;
    }
    // Empty text still yields one empty piece, so that the parser can report the file as empty.
    if (out.empty()) out.emplace_back();
    return out;
}

// All or nothing: one bad sitting discards those already read. A good result holds at least one
// record, so an empty vector can only mean failure.
std::vector<GameRecord> parseGame(const std::string& text, std::string& why) {
    const std::vector<std::string> texts = splitSittings(text);
    std::vector<GameRecord> game;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::optional<GameRecord> r = parseSitting(texts[i], why);
        // Several sittings need format 2 both in the first record and in each later one.
        if (r && i > 0 && (r->format < 2 || game.front().format < 2)) {
            why = "bad field: a version " + std::to_string(kFirstRecordFormat) + " record holds one sitting";
            r.reset();
        }
        // Only the last sitting may carry an end line.
        if (r && i + 1 < texts.size() && r->end) {
            why = "bad field: a sitting after the game's end";
            r.reset();
        }
        if (!r) {
            if (texts.size() > 1) why = "sitting " + std::to_string(i + 1) + ": " + why;
            return {};
        }
        game.push_back(std::move(*r));
    }
    return game;
}

// Gives the last sitting only, but the earlier ones must parse too.
std::optional<GameRecord> parseRecord(const std::string& text, std::string& why) {
    std::vector<GameRecord> game = parseGame(text, why);
    if (game.empty()) return std::nullopt;
    return std::move(game.back());
}

std::optional<std::string> recordGameId(const std::string& text) {
    // Only the head: a service looks the start up before it reads (let alone replays) the record.
    const size_t headEnd = text.find("\ninputs\n");
    std::string why;
    // The 8 is the length of "\ninputs\n", so the piece keeps its final newline and passes the
    // cut-off check. Without that marker the piece is empty and parsing refuses it. With several
    // sittings the first one's head is used.
    const auto head = parseSitting(text.substr(0, headEnd == std::string::npos ? 0 : headEnd + 8), why);
    if (!head || head->gameId.empty()) return std::nullopt;
    return head->gameId;
}

std::string sittingDigest(const std::string& sittingText) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : net::sha256(sittingText)) {
        // High half of the byte first, so 0xaf becomes "af".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The characters allowed include no white space, so an id stays a single field on its head line.
// The ranges are spelled out to keep the locale from changing the answer.
bool isGameId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

bool isDay(const std::string& day) { return engine::utcDayStart(day).has_value(); }

uint64_t boardHash(const BoardModel& b) {
    // The size goes in first, so a board of 2 by 3 and one of 3 by 2 with the same dice in the
    // same order hash differently.
    uint64_t h = fnv(fnv(kFnvBasis, uint64_t(b.rows)), uint64_t(b.columns));
    for (int v : b.die) h = fnv(h, uint64_t(uint32_t(v)));
    return h;
}
