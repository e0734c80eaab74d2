/*
 * Drives a World in fixed steps with simulated touches, on a store file that is deleted with the
 * runtime if the caller named none.
 */
#include "backend/headless/headless_runtime.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace engine {

HeadlessRuntime::HeadlessRuntime(const std::string& storePath, uint64_t seed) : world_(std::make_unique<World>()) {
    world_->random().seed(seed);
    world_->screen() = Screen{1080, 1920, 0};
    if (storePath.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dicefuse-XXXXXX").string();
        if (char* dir = mkdtemp(tmpl.data())) tempDir_ = dir;
        storePath_ = tempDir_ + "/store.sqlite";
    } else {
        storePath_ = storePath;
    }
    world_->store().open(storePath_);
}

HeadlessRuntime::~HeadlessRuntime() {
    world_.reset();  // flushes and closes the store first
    if (!tempDir_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

void HeadlessRuntime::step() { world_->step(kFixedStep); }

void HeadlessRuntime::frames(int n) {
    for (int i = 0; i < n && !world_->quitRequested(); ++i) step();
}

void HeadlessRuntime::advance(double seconds) {
    // The 1e-6 absorbs rounding in the division: 0.5 s at 1/60 s stays 30 frames even if the
    // quotient lands a hair above 30.
    frames(int(std::ceil(seconds / kFixedStep - 1e-6)));
}

void HeadlessRuntime::tap(const Vec3& p) {
    touchDown(p);
    step();
    touchUp(p);
    step();
}

}  // namespace engine
