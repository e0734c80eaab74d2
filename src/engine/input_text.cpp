/*
 * Reads outside text one byte at a time from the stream buffer, so an overlong line is given up at
 * its limit, and judges a path by its status alone.
 */
#include "engine/input_text.h"

#include <filesystem>
#include <istream>

namespace engine {

LineRead readLine(std::istream& in, std::string& line, size_t maxLength) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        // Tested after the newline, so a full line still passes: with a limit of 4, "abcd\n" is a
        // Line, while "abcde" is TooLong at the e.
        if (line.size() == maxLength) return LineRead::TooLong;
        line.push_back(char(c));
    }
}

std::string notARegularFile(const std::string& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st) || std::filesystem::is_regular_file(st)) return "";
    return "not a regular file";
}

}  // namespace engine
