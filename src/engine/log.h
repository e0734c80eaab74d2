#pragma once
// Plain log lines. The game writes what happened in words; tests and the script driver read them back.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Text that came from outside (a script line, a settings file, an address) as log and error lines show it:
/// in double quotes, '"' and '\\' escaped, control bytes as \n, \t, \r or \xNN, and cut after 200 bytes
/// (`"first 200..." (N bytes)`), so no input can flood the terminal or send it escape sequences.
std::string quoted(std::string_view text);

class Log {
public:
    enum class Level { Info, Warning, Error };

    void info(const std::string& line) { write(Level::Info, line); }
    void warning(const std::string& line) { write(Level::Warning, line); }
    void error(const std::string& line) { write(Level::Error, line); }
    void write(Level level, const std::string& line);

    /// Every line written so far, prefixed with its level ("info: ", "warning: ", "error: ").
    const std::vector<std::string>& lines() const { return lines_; }
    /// Lines written since the last call of take(), then forgets them for the next take().
    std::vector<std::string> take();
    /// True when some line (since the start) contains the text.
    bool contains(const std::string& text) const;
    int errorCount() const { return errors_; }

    /// Also print each line on standard error (the window build does, tests and the driver do not).
    void setEcho(bool echo) { echo_ = echo; }

private:
    std::vector<std::string> lines_;
    size_t taken_ = 0;
    int errors_ = 0;
    bool echo_ = false;
};

}  // namespace engine
