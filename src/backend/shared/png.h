#pragma once
// PNG files for screenshots and the application icon: an encoder for what a back end shows, and a small
// decoder so the smoke tests can check what was saved. 8-bit RGBA (and RGB on reading), no interlacing. Compression by zlib.
#include <cstdint>
#include <string>
#include <vector>

namespace backend {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  ///< straight alpha, rows top to bottom
};

std::vector<uint8_t> encodePng(const Image& image);
/// False (with `why` set) when the file is not a PNG this decoder reads.
bool decodePng(const std::vector<uint8_t>& file, Image& out, std::string& why);

bool writePng(const std::string& path, const Image& image, std::string& why);
bool readPng(const std::string& path, Image& out, std::string& why);

}  // namespace backend
