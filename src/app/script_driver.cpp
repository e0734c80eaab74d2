#include "app/script_driver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <string_view>

#include "app/ad_commands.h"
#include "app/autoplay.h"
#include "app/social_commands.h"
#include "app/board_view.h"
#include "app/gestures.h"
#include "board/dice_cells.h"
#include "board/grid_cells.h"
#include "engine/frame_time.h"
#include "engine/from_chars.h"
#include "engine/input_text.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/game_manager.h"
#include "game/game_recorder.h"
#include "game/store_codec.h"

namespace app {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The most one `frames` or `advance` may ask for: an hour of game time, far more than any scenario needs,
// little enough that a mistyped count ends in minutes, not hours.
constexpr int kMaxFrames = 216000;
// In seconds. At 60 steps a second 3600 s is 216000 frames, so both limits allow the same run. The
// error texts of `advance` and `frames` spell the numbers out and must change with them.
constexpr double kMaxAdvance = 3600;

}  // namespace

// --- parsing ---

CommandLine::CommandLine(const std::string& line) : line_(line) {
    // Windows line ends and trailing blanks are not part of any argument.
    while (!line_.empty() && isSpace(line_.back())) line_.pop_back();
    // Records each word together with its offset, so that rest() can return the raw text. "echo a
    // b" gives the words echo, a and b at offsets 0, 5 and 8, and rest(0) is then "a  b" with both
    // spaces kept. A blank line leaves both vectors empty.
    size_t i = 0;
    while (i < line_.size()) {
        while (i < line_.size() && isSpace(line_[i])) ++i;
        if (i >= line_.size()) break;
        const size_t start = i;
        while (i < line_.size() && !isSpace(line_[i])) ++i;
        // starts_ and words_ must grow in step, because rest() uses an index checked against
        // words_ to read starts_.
        starts_.push_back(start);
        words_.push_back(line_.substr(start, i - start));
    }
}

const std::string& CommandLine::name() const {
    // A blank line has no first word, yet the caller gets a reference, so it needs an empty string
    // that outlives the call.
    static const std::string none;
    return words_.empty() ? none : words_[0];
}

const std::string& CommandLine::arg(size_t i) const {
    // Written as i + 1 >= size because size - 1 would wrap round to a huge value when there are no
    // words. The message counts from one: a missing arg(0) is reported as argument 1.
    if (i + 1 >= words_.size()) throw ScriptError(name() + ": missing argument " + std::to_string(i + 1));
    return words_[i + 1];
}

std::string CommandLine::rest(size_t i) const {
    // A missing tail is not an error here, unlike in arg(). That is how `set-string KEY` stores an
    // empty value and a bare `echo` prints an empty line.
    if (i + 1 >= words_.size()) return "";
    return line_.substr(starts_[i + 1]);
}

void CommandLine::expectCount(size_t min, size_t max) const {
    const size_t n = count();
    if (n >= min && n <= max) return;
    // Reads "expected 2 arguments" for a fixed count and "expected 1 to 2 arguments" for a range.
    // The plural follows max alone.
    std::string want = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
    throw ScriptError(name() + ": expected " + want + " argument" + (max == 1 ? "" : "s") + ", got " +
                      std::to_string(n));
}

int CommandLine::intArg(size_t i) const { return parseInt(arg(i), name()); }
double CommandLine::numberArg(size_t i) const { return parseNumber(arg(i), name()); }

int parseInt(const std::string& text, const std::string& what) {
    int v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
    // end test rejects it. Empty text, leading blanks, a plus sign and values outside int fail as
    // well.
    if (ec != std::errc() || p != end) throw ScriptError(what + ": not an integer: " + engine::quoted(text));
    return v;
}

double parseNumber(const std::string& text, const std::string& what) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = engine::fromChars(text.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v))
        throw ScriptError(what + ": not a number: " + engine::quoted(text));
    return v;
}

uint64_t parseSeed(const std::string& text, const std::string& what) {
    // With an unsigned target from_chars refuses a minus sign, so "-1" is an error and does not
    // wrap to the largest seed. The full 64-bit range is accepted.
    uint64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end) throw ScriptError(what + ": not a non-negative integer: " + engine::quoted(text));
    return v;
}

namespace {

bool parseBool(const std::string& text, bool& out) {
    // The result says whether the text was a bool at all; out is written only then. Matching is
    // case-sensitive, so "True" is refused.
    if (text == "true" || text == "1") out = true;
    else if (text == "false" || text == "0") out = false;
    else return false;
    return true;
}

/// The argument of a by-name call, read as the operation's parameter asks.
engine::Arg parseArg(engine::World& w, engine::ArgKind kind, const CommandLine& c, size_t i,
                     const std::string& what) {
    using engine::ArgKind;
    const std::string& text = c.arg(i);
    switch (kind) {
        // Reached only when the script did supply an argument, since call() skips parseArg when
        // there is none.
        case ArgKind::None: throw ScriptError(what + " takes no argument");
        case ArgKind::Int: return parseInt(text, what);
        case ArgKind::Float: return float(parseNumber(text, what));
        case ArgKind::Bool: {
            bool b = false;
            if (!parseBool(text, b)) throw ScriptError(what + ": not a bool (true or false): " + engine::quoted(text));
            return b;
        }
        // Takes everything to the end of the line, which is why call() sets no upper argument
        // count for this kind.
        case ArgKind::String: return c.rest(i);
        case ArgKind::Object: {
            // Dialogs are shown by passing their (inactive) object, so inactive objects count.
            engine::Object* o = w.findIncludingInactive(text);
            if (!o) throw ScriptError(what + ": no object named " + engine::quoted(text));
            return engine::Handle<engine::Object>(o);
        }
    }
    return {};
}

/// A button binding's argument matches the text written after the operation in `press`.
bool argMatches(const engine::Arg& bound, const std::string& text) {
    return std::visit(
        [&](const auto& v) -> bool {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<V, int>) {
                int x = 0;
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
                return ec == std::errc() && p == text.data() + text.size() && x == v;
            } else if constexpr (std::is_same_v<V, float>) {
                double x = 0;
                auto [p, ec] = engine::fromChars(text.data(), text.data() + text.size(), x);
                return ec == std::errc() && p == text.data() + text.size() && float(x) == v;
            } else if constexpr (std::is_same_v<V, bool>) {
                bool x = false;
                return parseBool(text, x) && x == v;
            } else if constexpr (std::is_same_v<V, std::string>) {
                return text == v;
            } else {
                return v && v->name() == text;
            }
        },
        bound);
}

/// Splits "CLASS.OPERATION".
std::pair<std::string, std::string> splitTarget(const std::string& text, const std::string& what) {
    const size_t dot = text.find('.');
    // Both halves are names of the code, so an error line may repeat them as they stand.
    const bool plain = text.size() <= 200 && std::all_of(text.begin(), text.end(), [](char ch) {
        // isalnum is undefined for negative values, and char may be signed, so bytes above 127
        // have to be cast first.
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.';
    });
    // Exactly one dot with text on both sides: "Menu.Open" splits at 4 into Menu and Open, while
    // "Menu", ".Open", "Menu." and "A.B.C" are refused.
    if (!plain || dot == std::string::npos || dot == 0 || dot + 1 == text.size() || text.find('.', dot + 1) != std::string::npos)
        throw ScriptError(what + ": expected CLASS.OPERATION, got " + engine::quoted(text));
    return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

// --- the driver ---

ScriptDriver::ScriptDriver(engine::World& world, StepFn stepFrame, std::ostream& out)
    : world_(world), step_(std::move(stepFrame)), out_(out) {
    // The scene count is read when `start` runs, not here, so scenes may be registered after the
    // driver is built. The load is immediate and no frame follows it.
    start_ = [this] {
        if (world_.sceneCount() == 0) throw ScriptError("start: no scenes are registered");
        world_.loadSceneNow(0);
    };
    addBuiltins();
}

// An existing name is overwritten. execute() calls the stored function in place, so a handler must
// not replace its own command while it is running.
void ScriptDriver::addCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }

bool ScriptDriver::ended() const { return world_.quitRequested(); }

void ScriptDriver::step() {
    if (!ended()) step_();
}

void ScriptDriver::frames(int n) {
    // The end is tested before every frame: if the game quits in the third of 100 frames, the
    // other 97 do not run. Zero or a negative count runs none.
    for (int i = 0; i < n && !ended(); ++i) step_();
}

// At 1/60 s a step, 0.1 s is 6 frames even if the division lands just above 6, 0.11 s is 6.6 and
// so 7 frames, and 0 s is none. The upper limit is checked by the `advance` command; other callers
// must keep the frame count within int.
void ScriptDriver::advance(double seconds) {
    // Same count as the headless runtime: the frames that cover the time, a hair of rounding forgiven.
    frames(int(std::ceil(seconds / engine::kFixedStep - 1e-6)));
}

// Down and up each get a frame of their own, so the world handles the press before the release
// arrives. A caller should count on two frames passing.
void ScriptDriver::tap(float x, float y) {
    world_.touchDown({x, y, 0});
    step();
    world_.touchUp({x, y, 0});
    step();
}

void ScriptDriver::execute(const std::string& line) {
    // Comments are recognised before the line is split, so an indented '#' also counts. Further
    // along a line '#' is ordinary text, as in `echo #1`.
    size_t first = 0;
    while (first < line.size() && isSpace(line[first])) ++first;
    if (first == line.size() || line[first] == '#') return;
    const CommandLine c(line);
    auto it = commands_.find(c.name());
    if (it == commands_.end()) throw ScriptError("unknown command " + engine::quoted(c.name()));
    // c lives only for this call, so a handler that keeps an argument for later has to copy it.
    // Errors it throws pass straight to the caller.
    it->second(c);
}

int ScriptDriver::run(std::istream& in, std::ostream& err) {
    std::string line;
    int n = 0;
    // The end is tested before reading, so after a quit no further line is taken from the stream,
    // where a live input could block.
    for (engine::LineRead got; !ended() && (got = engine::readLine(in, line)) != engine::LineRead::End;) {
        // Blank and comment lines count too, which keeps the reported number equal to the line in
        // the script.
        ++n;
        if (got == engine::LineRead::TooLong) {
            // Pushes out what earlier commands printed, so that it comes before the error when
            // both streams share a destination.
            out_.flush();
            err << "error: line " << n << ": the line is longer than " << engine::kMaxInputLine << " bytes\n";
            return 2;
        }
        // Only ScriptError becomes return code 2; an exception of another type leaves run() and
        // reaches its caller.
        try {
            execute(line);
        } catch (const ScriptError& e) {
            out_.flush();
            err << "error: line " << n << ": " << e.what() << '\n';
            return 2;
        }
    }
    out_.flush();
    return 0;
}

void ScriptDriver::addBuiltins() {
    auto& w = world_;

    addCommand("seed", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        w.random().seed(parseSeed(c.arg(0), "seed"));
    });
    addCommand("set-int", [&w](const CommandLine& c) {
        c.expectCount(2, 2);
        w.store().setInt(c.arg(0), parseInt(c.arg(1), "set-int"));
    });
    addCommand("set-string", [&w](const CommandLine& c) {
        if (c.count() < 1) c.expectCount(1, 1);
        w.store().setString(c.arg(0), c.rest(1));
    });
    addCommand("delete", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        w.store().deleteKey(c.arg(0));
    });
    addCommand("start", [this](const CommandLine& c) {
        c.expectCount(0, 0);
        start_();
    });
    addCommand("load", [this, &w](const CommandLine& c) {
        c.expectCount(1, 1);
        if (w.sceneIndex(c.arg(0)) < 0) throw ScriptError("load: unknown scene " + engine::quoted(c.arg(0)));
        w.loadScene(c.arg(0));
        step();
    });
    addCommand("advance", [this](const CommandLine& c) {
        c.expectCount(1, 1);
        const double s = c.numberArg(0);
        if (s < 0 || s > kMaxAdvance) throw ScriptError("advance: seconds must be between 0 and 3600");
        advance(s);
    });
    addCommand("frames", [this](const CommandLine& c) {
        c.expectCount(1, 1);
        const int n = c.intArg(0);
        if (n < 0) throw ScriptError("frames: the count must not be negative");
        if (n > kMaxFrames) throw ScriptError("frames: the count is at most 216000 (an hour of game time)");
        frames(n);
    });

    // Raw pointer events: each is delivered by one frame, as a finger's events arrive between frames.
    auto touch = [this, &w](engine::TouchEvent::Kind kind) {
        return [this, &w, kind](const CommandLine& c) {
            c.expectCount(2, 2);
            const engine::Vec3 p{float(c.numberArg(0)), float(c.numberArg(1)), 0};
            if (kind == engine::TouchEvent::Kind::Down) w.touchDown(p);
            else if (kind == engine::TouchEvent::Kind::Move) w.touchMove(p);
            else w.touchUp(p);
            step();
        };
    };
    addCommand("touch-down", touch(engine::TouchEvent::Kind::Down));
    addCommand("touch-move", touch(engine::TouchEvent::Kind::Move));
    addCommand("touch-up", touch(engine::TouchEvent::Kind::Up));
    // The mouse wheel with the pointer at X Y (world units), NOTCHES positive away from the player (up the
    // list, as a window's wheel reports it); one frame.
    addCommand("wheel", [this, &w](const CommandLine& c) {
        c.expectCount(3, 3);
        const double notches = c.numberArg(2);
        if (!(std::fabs(notches) <= 100)) throw ScriptError("wheel: the notches must be from -100 to 100");
        w.wheel({float(c.numberArg(0)), float(c.numberArg(1)), 0}, float(notches));
        step();
    });

    addBoardCommands();
    addAdCommands(*this);
    addSocialCommands(*this);

    addCommand("press", [this](const CommandLine& c) { press(c); });
    addCommand("call", [this](const CommandLine& c) { call(c); });

    addCommand("key", [this, &w](const CommandLine& c) {
        c.expectCount(1, 1);
        // Down and up within one frame: the screens act on the frame the key is released.
        const std::string& name = c.arg(0);
        if (name == "back" || name == "escape") {
            w.pressBack();
            step();
            return;
        }
        using Code = engine::KeyPress::Code;
        static const std::map<std::string, engine::KeyPress> keys = {
            {"left", {Code::Left, 0}}, {"right", {Code::Right, 0}}, {"up", {Code::Up, 0}},
            {"down", {Code::Down, 0}}, {"enter", {Code::Enter, 0}}, {"space", {Code::Char, ' '}},
            {"r", {Code::Char, 'r'}},  {"u", {Code::Char, 'u'}},    {"p", {Code::Char, 'p'}},
            {"m", {Code::Char, 'm'}},  {"h", {Code::Char, 'h'}},    {"?", {Code::Char, '?'}},
            {"tab", {Code::Char, '\t'}}};
        const auto it = keys.find(name);
        if (it == keys.end())
            throw ScriptError("key: unknown key " + engine::quoted(name) +
                              " (back or escape, left, right, up, down, enter, tab, space, r, u, p, m, h, ?)");
        w.pressKey(it->second);
        step();
    });
    addCommand("app", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        const std::string& what = c.arg(0);
        if (what == "pause") w.notifyPause(true);
        else if (what == "resume") w.notifyPause(false);
        else if (what == "quit") w.notifyQuit();  // quit handlers, store flush; the script ends here
        else throw ScriptError("app: expected pause, resume or quit, got " + engine::quoted(what));
    });
    addCommand("echo", [this](const CommandLine& c) { out_ << c.rest(0) << '\n' << std::flush; });
    addCommand("dump", [this, &w](const CommandLine& c) {
        c.expectCount(0, 0);
        // Store strings are whatever a script or a player wrote: never let a stray byte abort the dump.
        out_ << dumpState(w, cursor_).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
             << '\n'
             << std::flush;
    });
}

namespace {

/// The board, or an error naming the command.
BoardView boardFor(engine::World& w, const std::string& what) {
    // The view is made anew for each command, because a scene may have been loaded or left since
    // the last one.
    BoardView b(w);
    if (!b.hasBoard()) throw ScriptError(what + ": there is no board (load GamePlay first)");
    return b;
}

int cellArg(const BoardView& b, const CommandLine& c, size_t i) {
    const int k = c.intArg(i);
    // The limit comes from the board at hand: with 25 cells the last valid index is 24. The caller
    // must have obtained b from boardFor.
    if (k < 0 || k >= b.cellCount())
        throw ScriptError(c.name() + ": cell index " + std::to_string(k) + " is out of range (0 to " +
                          std::to_string(b.cellCount() - 1) + ")");
    return k;
}

int dieValueArg(const CommandLine& c, size_t i) {
    const int v = c.intArg(i);
    if (v < 1 || v > 7) throw ScriptError(c.name() + ": a die value is 1 to 7, not " + std::to_string(v));
    return v;
}

}  // namespace

void ScriptDriver::addBoardCommands() {
    auto& w = world_;

    addCommand("mode", [&w](const CommandLine& c) {
        c.expectCount(1, 1);
        const int m = c.intArg(0);
        // The screens only ever set these three; any other id would leave the board scene without a board.
        if (m < 1 || m > 3) throw ScriptError("mode: the mode is 1, 2 or 3, not " + std::to_string(m));
        GameManager::currentMode_ID(w) = m;
        // That mode's own game: the day's game is opened by `daily`.
        w.store().deleteKey(kDailyPlayingKey);
    });

    // The autoplay bot plays the board's game to its end, through touches, as a player would: a game that
    // replays and verifies, which a script's `place` and `piece` never make.
    addCommand("play-to-end", [this, &w](const CommandLine& c) {
        c.expectCount(0, 1);
        boardFor(w, "play-to-end");
        const uint64_t seed = c.count() == 1 ? parseSeed(c.arg(0), "play-to-end") : 1;
        try {
            AutoplayBot(w, [this] { step(); }, seed).playGame();
        } catch (const AutoplayError& e) {
            throw ScriptError(std::string("play-to-end: ") + e.what());
        }
    });

    addCommand("place", [&w](const CommandLine& c) {
        c.expectCount(2, 2);
        const BoardView b = boardFor(w, "place");
        const int k = cellArg(b, c, 0);
        const int v = dieValueArg(c, 1);
        if (!b.dropTarget(k)) throw ScriptError("place: cell " + std::to_string(k) + " is not free");
        // Exactly as a saved board is restored: occupied, area off, no sound, no merge test, no points.
        // No player made that die: the game's record says the board was set up.
        recordStaged(w);
        b.manager()->GridDiceInit_AfterSaveOnApplicationQuite(v, b.cellObject(k));
    });

    addCommand("clear", [this, &w](const CommandLine& c) {
        c.expectCount(1, 1);
        const BoardView b = boardFor(w, "clear");
        const int k = cellArg(b, c, 0);
        engine::Object* cellObj = b.cellObject(k);
        const auto dice = liveChildren(*cellObj);
        if (dice.empty()) throw ScriptError("clear: cell " + std::to_string(k) + " holds no die");
        recordStaged(w);
        for (engine::Object* d : dice) w.destroy(d);
        b.cell(k)->markFree();
        // Destruction completes at the end of a frame; run it so the cell is really empty afterwards.
        step();
    });

    addCommand("piece", [&w](const CommandLine& c) {
        c.expectCount(1, 2);
        const BoardView b = boardFor(w, "piece");
        GameManager* gm = b.manager();
        engine::Object* holder = gm->TilePlaceHolder.get();
        if (!holder) throw ScriptError("piece: the board has no piece holder");
        std::vector<int> values{dieValueArg(c, 0)};
        if (c.count() == 2) values.push_back(dieValueArg(c, 1));
        // As undo and the power-up replace it: the offered piece goes, the new one is made from the values.
        recordStaged(w);
        for (engine::Object* p : liveChildren(*holder)) w.destroy(p);
        gm->SpawnDiceNumberlist = values;
        gm->DiceInit_ToSpawnFun();
    });

    addCommand("drop", [this, &w](const CommandLine& c) {
        c.expectCount(1, 1);
        const BoardView b = boardFor(w, "drop");
        if (!b.piece()) throw ScriptError("drop: there is no piece to drop");
        const int k = cellArg(b, c, 0);
        if (std::string e = dragPieceToCell(w, k, [this] { step(); }); !e.empty()) throw ScriptError("drop: " + e);
    });

    addCommand("tap-piece", [this, &w](const CommandLine& c) {
        c.expectCount(0, 0);
        if (std::string e = tapPiece(w, [this] { step(); }); !e.empty()) throw ScriptError("tap-piece: " + e);
    });
}

void ScriptDriver::press(const CommandLine& c) {
    c.expectCount(1, 2);
    const auto [cls, op] = splitTarget(c.arg(0), "press");
    const bool withArg = c.count() == 2;
    const std::string argText = withArg ? c.arg(1) : "";
    if (withArg && engine::quoted(argText) != "\"" + argText + "\"")
        throw ScriptError("press: the argument is not a plain word: " + engine::quoted(argText));

    // Every shown button with that binding: two can share one (the menu's Continue and the difficulty it
    // resumes), and the press goes to the one a finger can reach.
    std::vector<engine::Button*> bound;
    for (engine::Widget* wd : world_.widgets()) {
        auto* b = dynamic_cast<engine::Button*>(wd);
        if (!b || b->destroying() || b->gameObject().destroying() || !b->isActiveAndEnabled()) continue;
        for (const auto& bind : b->onClick) {
            engine::Component* target = bind.target.get();
            if (!target || target->destroying() || cls != target->className() || bind.method != op) continue;
            if (withArg && !argMatches(bind.arg, argText)) continue;
            bound.push_back(b);
            break;
        }
    }
    if (bound.empty())
        throw ScriptError("press: no active button is bound to " + c.arg(0) + (withArg ? " " + argText : ""));

    // Tap it where a finger would: at its centre, through the touch queue. If another widget that takes
    // touches lies on top there, the finger would hit that one instead, so the press cannot be made.
    auto unreachable = [&](engine::Button* button) -> std::string {
        const engine::Vec3 centre = button->gameObject().position();
        if (button->inert) return "press: the button " + button->gameObject().name() + " is in a dialog beneath another one";
        if (!button->takesTouches()) return "";
        engine::Widget* top = nullptr;
        for (engine::Widget* wd : world_.widgets()) {
            if (wd->destroying() || wd->gameObject().destroying() || !wd->isActiveAndEnabled() || wd->inert ||
                !wd->takesTouches() || !wd->contains(centre))
                continue;
            if (!top || wd->layer >= top->layer) top = wd;
        }
        if (top && top != button)
            return "press: the button " + button->gameObject().name() + " is covered by " + top->gameObject().name();
        return "";
    };
    engine::Button* button = nullptr;
    for (engine::Button* b : bound)
        if (unreachable(b).empty()) {
            button = b;
            break;
        }
    if (!button) throw ScriptError(unreachable(bound.front()));
    const engine::Vec3 centre = button->gameObject().position();
    tap(centre.x, centre.y);
}

void ScriptDriver::call(const CommandLine& c) {
    // Only the missing target is refused here; the upper limit depends on the operation's kind,
    // which is not known yet.
    if (c.count() < 1) c.expectCount(1, 2);
    const auto [cls, op] = splitTarget(c.arg(0), "call");
    engine::Component* target = world_.findComponent(cls);
    if (!target) throw ScriptError("call: no live component of class " + cls);
    const engine::MethodTable::Entry* entry = target->methods().find(op);
    if (!entry) throw ScriptError("call: " + cls + " has no operation " + op);
    // Only a string parameter takes the rest of the line; everything else is one word.
    if (entry->kind != engine::ArgKind::String) c.expectCount(1, 2);
    engine::Arg arg;
    // Index 1, because argument 0 is the target. Without a word in the script arg keeps its
    // default, and callMethod decides whether that will do.
    if (c.count() >= 2) arg = parseArg(world_, entry->kind, c, 1, "call " + c.arg(0));
    // The operation runs at once, outside a frame. Effects that need one appear only after a later
    // command that steps the world.
    if (!target->callMethod(op, arg)) throw ScriptError("call: " + c.arg(0) + " could not be called");
}

}  // namespace app
