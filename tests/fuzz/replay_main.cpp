// Feeds every file of the given directories (or the given files) to the fuzz target's entry point, the way the
// fuzzer would, and names each one first, so that a failing input can be found. Exit 0 when all went through.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "fuzz.h"

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) inputs.push_back(e.path());
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::cerr << "replay: no inputs\n";
        return 1;
    }
    for (const auto& p : inputs) {
        std::ifstream f(p, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::cout << "replay: " << p.filename().string() << " (" << data.size() << " bytes)" << std::endl;
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::cout << "replay: " << inputs.size() << " inputs" << std::endl;
    return 0;
}
