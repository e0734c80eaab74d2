#include "screens/is_dialogue.h"

#include <algorithm>
#include <climits>

#include "engine/object.h"
#include "seams/app_controller.h"

namespace {

void collectWidgets(engine::Object& o, std::vector<engine::Widget*>& out) {
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<engine::Widget*>(c.get()); w && !w->destroying()) out.push_back(w);
    for (engine::Object* ch : o.children()) collectWidgets(*ch, out);
}

}  // namespace

std::vector<engine::Widget*> IsDialogue::widgets() const {
    std::vector<engine::Widget*> out;
    collectWidgets(gameObject(), out);
    return out;
}

void IsDialogue::setInert(bool inert) {
    for (engine::Widget* w : widgets()) w->inert = inert;
}

// Dialogs can be shown over each other (the pause dialog over the game-over dialog): the flag stays set until
// the last marked dialog has gone, so hiding one never frees the piece behind another.
void IsDialogue::onEnable() {
    AppController& app = AppController::of(world());
    ++app.dialoguesShown;
    app.isDialogue = true;

    auto& shown = world().run().get<PerRun>().shown;
    std::erase_if(shown, [](const engine::Handle<IsDialogue>& h) { return !h; });
    // Lifted just clear of the highest widget of the dialogs already shown: the order of the dialogs is the
    // order they were shown in, whatever layers their scenes gave them.
    int highestBeneath = INT_MIN;
    for (const auto& h : shown)
        for (const engine::Widget* w : h->widgets()) highestBeneath = std::max(highestBeneath, w->layer);
    const std::vector<engine::Widget*> mine = widgets();
    int lowestMine = INT_MAX;
    for (const engine::Widget* w : mine) lowestMine = std::min(lowestMine, w->layer);
    lift_ = highestBeneath == INT_MIN || mine.empty() ? 0 : std::max(0, highestBeneath + 1 - lowestMine);
    lifted_.clear();
    if (lift_ > 0)
        for (engine::Widget* w : mine) {
            w->layer += lift_;
            lifted_.emplace_back(w);
        }
    if (!shown.empty()) shown.back()->setInert(true);
    shown.emplace_back(this);
}

void IsDialogue::onDisable() {
    AppController& app = AppController::of(world());
    if (app.dialoguesShown > 0) --app.dialoguesShown;
    app.isDialogue = app.dialoguesShown > 0;

    for (const auto& h : lifted_)
        if (engine::Widget* w = h.get()) w->layer -= lift_;
    lifted_.clear();
    lift_ = 0;
    setInert(false);
    auto& shown = world().run().get<PerRun>().shown;
    std::erase_if(shown, [this](const engine::Handle<IsDialogue>& h) { return !h || h.get() == this; });
    // Whichever dialog is on top now takes the touches again (the one hidden may have been beneath it).
    if (!shown.empty()) shown.back()->setInert(false);
}
