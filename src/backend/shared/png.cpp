#include "backend/shared/png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace backend {
namespace {

void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 3; i >= 0; i--) o.push_back(uint8_t(v >> (8 * i)));
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
    put32(o, uint32_t(data.size()));
    const size_t start = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    put32(o, uint32_t(crc32(0, o.data() + start, uInt(o.size() - start))));
}

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& img) {
    // Each row takes the filter whose output is smallest in absolute terms (the usual heuristic: it
    // leaves deflate the most repetition), then everything is deflated.
    const size_t stride = size_t(img.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * size_t(img.height));
    const std::vector<uint8_t> zeros(stride, 0);
    std::vector<uint8_t> best(stride), trial(stride);
    for (int y = 0; y < img.height; y++) {
        const uint8_t* row = img.rgba.data() + stride * size_t(y);
        const uint8_t* prev = y > 0 ? row - stride : zeros.data();
        long bestCost = -1;
        uint8_t bestFilter = 0;
        for (uint8_t f = 0; f <= 4; f++) {
            long cost = 0;
            for (size_t i = 0; i < stride; i++) {
                const int a = i >= 4 ? row[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
                const int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
                trial[i] = uint8_t(row[i] - pred);
                cost += std::abs(int(int8_t(trial[i])));
            }
            if (bestCost < 0 || cost < bestCost) bestCost = cost, bestFilter = f, best.swap(trial);
        }
        raw.push_back(bestFilter);
        raw.insert(raw.end(), best.begin(), best.end());
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(size);
    compress2(z.data(), &size, raw.data(), uLong(raw.size()), 6);
    z.resize(size);

    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(img.width));
    put32(ihdr, uint32_t(img.height));
    for (uint8_t b : {8, 6, 0, 0, 0}) ihdr.push_back(b);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool decodePng(const std::vector<uint8_t>& f, Image& out, std::string& why) {
    if (f.size() < 8 || std::memcmp(f.data(), kSignature, 8) != 0) return why = "not a PNG file", false;
    size_t pos = 8;
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> z;
    bool sawEnd = false;
    while (pos + 12 <= f.size()) {
        const uint32_t len = get32(&f[pos]);
        if (pos + 12 + size_t(len) > f.size()) return why = "truncated chunk", false;
        const char* type = reinterpret_cast<const char*>(&f[pos + 4]);
        const uint8_t* data = &f[pos + 8];
        if (uint32_t(crc32(0, &f[pos + 4], uInt(len + 4))) != get32(data + len)) return why = "bad chunk checksum", false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return why = "bad header", false;
            w = int(get32(data)), h = int(get32(data + 4));
            if (data[8] != 8 || (data[9] != 6 && data[9] != 2) || data[12] != 0)
                return why = "only 8-bit RGB/RGBA without interlacing is read", false;
            channels = data[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
            break;
        }
        pos += 12 + len;
    }
    if (!sawEnd || w <= 0 || h <= 0 || w > 16384 || h > 16384) return why = "missing or bad chunks", false;
    const size_t stride = size_t(w) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * size_t(h));
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, z.data(), uLong(z.size())) != Z_OK || rawSize != raw.size())
        return why = "bad image data", false;
    out.width = w, out.height = h;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 255);
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    for (int y = 0; y < h; y++) {
        const uint8_t* line = &raw[(stride + 1) * size_t(y)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; i++) {
            const int a = i >= size_t(channels) ? cur[i - channels] : 0, b = prev[i],
                      c = i >= size_t(channels) ? prev[i - channels] : 0;
            int pred = 0;
            switch (filter) {
                case 0: pred = 0; break;
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                case 4: pred = paeth(a, b, c); break;
                default: return why = "bad row filter", false;
            }
            cur[i] = uint8_t(line[1 + i] + pred);
        }
        for (int x = 0; x < w; x++)
            for (int k = 0; k < channels; k++) out.rgba[(size_t(y) * w + x) * 4 + k] = cur[size_t(x) * channels + k];
        prev.swap(cur);
    }
    return true;
}

bool writePng(const std::string& path, const Image& image, std::string& why) {
    const auto bytes = encodePng(image);
    std::ofstream f(path, std::ios::binary);
    if (!f) return why = "cannot create " + path, false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f.good()) return why = "cannot write " + path, false;
    return true;
}

bool readPng(const std::string& path, Image& out, std::string& why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return why = "cannot open " + path, false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decodePng(bytes, out, why);
}

}  // namespace backend
