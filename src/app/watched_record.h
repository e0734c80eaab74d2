#pragma once
// A record being watched, as the window and the page both show it: the viewer's two worlds (the replayed
// game under its controls), the input going to the controls. Header only, and included only by the two
// mains, since it needs the shared back end's watch interface, which the headless commands never see.
#include <memory>
#include <vector>

#include "app/replay_viewer.h"
#include "backend/shared/watch.h"

namespace app {

class WatchedRecord final : public backend::Watch {
public:
    explicit WatchedRecord(std::unique_ptr<ReplayViewer> viewer) : viewer_(std::move(viewer)) {}
    engine::World& input() override { return viewer_->controls(); }
    std::vector<engine::World*> shown() override { return {&viewer_->replay(), &viewer_->controls()}; }
    void frame() override { viewer_->frame(); }
    bool over() override { return viewer_->leaving(); }

private:
    std::unique_ptr<ReplayViewer> viewer_;
};

}  // namespace app
