/*
 * Builds and recognises the file names of a records folder from their text alone, without touching
 * the disk.
 */
#include "records/records_folder.h"

#include <cstdio>
#include <filesystem>

namespace {

bool hasForm(const std::string& name, const std::string& prefix) {
    const std::string ext = ".rec";
    // The length test comes first: for a name shorter than the extension the subtraction below
    // would wrap and compare would throw.
    return name.size() >= prefix.size() + ext.size() && name.rfind(prefix, 0) == 0 &&
           name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace

std::string gameRecordName(uint64_t number, int64_t nanoseconds) {
    char name[80];
    // Zero padding to 20 digits, the widest a uint64_t gets, makes text order match number order.
    std::snprintf(name, sizeof name, "game-%020llu-%lld.rec", (unsigned long long)number, (long long)nanoseconds);
    return name;
}

std::optional<uint64_t> gameRecordNumber(const std::string& fileName) {
    // 5 characters of "game-" plus 20 digits make 25, so "game-7.rec" passes the name test but has
    // no number.
    if (!isGameRecordName(fileName) || fileName.size() < 25) return std::nullopt;
    uint64_t n = 0;
    for (size_t i = 5; i < 25; ++i) {
        const char c = fileName[i];
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + uint64_t(c - '0');
    }
    return n;
}

bool isGameRecordName(const std::string& fileName) { return hasForm(fileName, "game-"); }

bool isBestRecordName(const std::string& fileName) { return hasForm(fileName, "best-mode"); }

std::string bestRecordPath(const std::string& folder, int mode) {
    return (std::filesystem::path(folder) / ("best-mode" + std::to_string(mode) + ".rec")).string();
}
