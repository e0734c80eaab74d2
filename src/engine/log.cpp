/*
 * Stores prefixed log lines and turns outside text into printable form. Every write appends to one
 * list, and taken_ marks how far take() has handed it out, so trimming can drop the lines before
 * that mark without take() losing any.
 */
#include "engine/log.h"

#include <cstdio>

namespace engine {

std::string quoted(std::string_view text) {
    constexpr size_t kShown = 200;
    const std::string_view shown = text.substr(0, kShown);
    std::string out = "\"";
    for (const char ch : shown) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the control-byte
        // test below; unsigned, they go through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            // Holds a backslash, x, two hex digits and the terminator: byte 0x1b becomes \x1b.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    if (shown.size() == text.size()) return out + "\"";
    return out + "...\" (" + std::to_string(text.size()) + " bytes)";
}

void Log::write(Level level, const std::string& line) {
    const char* prefix = level == Level::Info ? "info: " : level == Level::Warning ? "warning: " : "error: ";
    if (level == Level::Error) ++errors_;
    lines_.push_back(prefix + line);
    if (echo_) std::fprintf(stderr, "%s\n", lines_.back().c_str());
    // Long soak runs write many lines; keep memory bounded by dropping the oldest half of what was taken.
    if (lines_.size() > 200000 && taken_ > 100000) {
        // The first line not yet taken moves to the front, hence the mark's return to 0.
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(taken_));
        taken_ = 0;
    }
}

std::vector<std::string> Log::take() {
    std::vector<std::string> out(lines_.begin() + static_cast<long>(taken_), lines_.end());
    taken_ = lines_.size();
    return out;
}

bool Log::contains(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
