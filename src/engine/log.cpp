#include "engine/log.h"

#include <cstdio>

namespace engine {

void Log::write(Level level, const std::string& line) {
    const char* prefix = level == Level::Info ? "info: " : level == Level::Warning ? "warning: " : "error: ";
    if (level == Level::Error) ++errors_;
    lines_.push_back(prefix + line);
    if (echo_) std::fprintf(stderr, "%s\n", lines_.back().c_str());
    // Long soak runs write many lines; keep memory bounded by dropping the oldest half of what was taken.
    if (lines_.size() > 200000 && taken_ > 100000) {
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
