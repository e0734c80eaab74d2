#pragma once
// A fresh, uniquely named folder under the system's temporary folder for one test, removed with everything
// in it when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

struct TempFolder {
    std::filesystem::path dir;
    /// `name` only makes the folder easy to recognise; the name is made unique by mkdtemp.
    explicit TempFolder(const std::string& name) {
        std::string tmpl = (std::filesystem::temp_directory_path() / ("dicefuse-" + name + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
        dir = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};
