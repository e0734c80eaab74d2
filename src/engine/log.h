#pragma once
// Plain log lines. The game writes what happened in words; tests and the script driver read them back.
#include <string>
#include <vector>

namespace engine {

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
