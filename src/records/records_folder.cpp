#include "records/records_folder.h"

#include <cstdio>
#include <filesystem>

namespace {

bool hasForm(const std::string& name, const std::string& prefix) {
    const std::string ext = ".rec";
    return name.size() >= prefix.size() + ext.size() && name.rfind(prefix, 0) == 0 &&
           name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace

std::string gameRecordName(int64_t nanoseconds) {
    char name[64];
    std::snprintf(name, sizeof name, "game-%020lld.rec", (long long)nanoseconds);
    return name;
}

bool isGameRecordName(const std::string& fileName) { return hasForm(fileName, "game-"); }

bool isBestRecordName(const std::string& fileName) { return hasForm(fileName, "best-mode"); }

std::string bestRecordPath(const std::string& folder, int mode) {
    return (std::filesystem::path(folder) / ("best-mode" + std::to_string(mode) + ".rec")).string();
}
