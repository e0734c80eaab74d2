#pragma once
// What the fuzz targets share. Each target is one file with the libFuzzer entry point; built with clang's
// -fsanitize=fuzzer it is a fuzzer (DF_FUZZ=ON), built with the normal compiler and replay_main.cpp it is
// a program that feeds it every file of the directories it is given (the kept inputs, under CTest).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

/// A folder of this process's own, emptied for every input.
inline std::filesystem::path freshScratch() {
    static const std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "dicefuse-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return std::filesystem::path(t);
    }();
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    return dir;
}

inline void writeFile(const std::filesystem::path& p, const uint8_t* data, size_t size) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

/// A broken rule: said on standard error, then the run stops as a crash does, so the fuzzer keeps the input.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
