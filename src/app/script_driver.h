#pragma once
// The script driver: plays the game from text, one command per line, against a World that someone else
// steps. The headless `dicefuse script` command runs it on fixed 1/60 s frames; the window build can run
// the same commands against its own world by handing over its frame step.
//
// Every command acts the way a player or the operating system would: touches go through the world's
// touch queue and are delivered by a frame, buttons are tapped at their centre, operations are called by
// name through the method registry. Nothing reaches into a component behind the engine's back except the
// set-up commands that the game itself also performs (`place` puts a die exactly as a restored die is put,
// `piece` replaces the piece as undo does), and the dump, which only reads.
//
// Frames a command runs: advance and frames as asked; load, key, each raw touch and clear one (a
// destruction completes at the end of a frame); press and tap-piece two (down, up); drop twelve (down, six
// moves, four frames resting over the target, up). Every other command runs no frame. Once the application
// has ended (app quit, or the game quitting) no frame and no further command runs.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/json_dump.h"

namespace engine {
class World;
}

namespace app {

/// A command that cannot run. The driver reports it as "error: line N: <what()>" and stops.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One command line: the command word, its arguments split at spaces, and the raw text after each word
/// (for the commands whose last argument is the rest of the line).
class CommandLine {
public:
    explicit CommandLine(const std::string& line);

    bool empty() const { return words_.empty(); }
    const std::string& name() const;
    /// Number of arguments after the command word.
    size_t count() const { return words_.empty() ? 0 : words_.size() - 1; }
    /// Argument i (0 = the first after the command word); throws when it is missing.
    const std::string& arg(size_t i) const;
    /// The text from argument i to the end of the line, spaces inside kept; empty when there is none.
    std::string rest(size_t i) const;

    /// Throws unless the command has between min and max arguments.
    void expectCount(size_t min, size_t max) const;
    int intArg(size_t i) const;
    double numberArg(size_t i) const;

private:
    std::string line_;
    std::vector<std::string> words_;
    std::vector<size_t> starts_;  // offset of each word in line_
};

/// Strict number parsing shared by the commands and the command-line options: the whole text must be the
/// number. Throw ScriptError naming `what` otherwise.
int parseInt(const std::string& text, const std::string& what);
double parseNumber(const std::string& text, const std::string& what);
uint64_t parseSeed(const std::string& text, const std::string& what);

class ScriptDriver {
public:
    /// Runs one frame of the world (the headless runtime's fixed step, or the window's frame).
    using StepFn = std::function<void()>;
    using Command = std::function<void(const CommandLine&)>;

    /// `out` receives what `dump` and `echo` print, and nothing else.
    ScriptDriver(engine::World& world, StepFn stepFrame, std::ostream& out);

    /// Adds (or replaces) a command; later subsystems add theirs in the same style.
    void addCommand(const std::string& name, Command command);
    /// What `start` does. The default loads the first scene of the build at once, as the application does
    /// when it opens; a host that starts the application itself can replace it.
    void setStart(std::function<void()> start) { start_ = std::move(start); }

    /// Runs one line; blank lines and lines starting with '#' do nothing. Throws ScriptError.
    void execute(const std::string& line);
    /// Runs the lines of `in` until its end, an error, or the end of the application (`app quit`, or the
    /// game quitting). Returns 0, or 2 after writing "error: line N: <reason>" to `err`.
    int run(std::istream& in, std::ostream& err);
    /// The application has ended; no command runs any more.
    bool ended() const;

    // --- building blocks, also used by the autoplay bot ---
    engine::World& world() { return world_; }
    /// One frame, unless the application has ended.
    void step();
    void frames(int n);
    /// As many frames as cover `seconds` of game time at the fixed step.
    void advance(double seconds);
    /// Touch down, one frame, touch up, one frame, at a world point.
    void tap(float x, float y);

private:
    void addBuiltins();
    void addBoardCommands();
    void press(const CommandLine& c);
    void call(const CommandLine& c);

    engine::World& world_;
    StepFn step_;
    std::ostream& out_;
    std::function<void()> start_;
    std::map<std::string, Command> commands_;
    DumpCursor cursor_;
};

}  // namespace app
