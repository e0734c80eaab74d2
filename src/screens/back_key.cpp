/*
 * Routes a back press: the first controller to ask in a frame claims it by stamping the frame
 * number in the run's state, then closeTop tries its candidates in order and stops at the first it
 * finds.
 */
#include "screens/back_key.h"

#include <cstdint>
#include <limits>

#include "engine/object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "platform/social_services.h"
#include "screens/is_dialogue.h"
#include "screens/keyboard_play.h"

namespace {

struct BackHandled {
    // The maximum means no press handled yet, so one in frame 0 still counts.
    uint64_t frame = std::numeric_limits<uint64_t>::max();
};

/// Closes the thing on top of the screen; false when there is none.
bool closeTop(engine::World& w) {
    if (platform::socialServicesMade(w) && platform::socialNetwork(w).dialog()) {
        platform::socialNetwork(w).answer(platform::LocalSocialNetwork::Answer::Cancel);
        return true;
    }
    if (auto* keys = w.findComponent<KeyboardPlay>(); keys && keys->helpShown()) {
        keys->ToggleHelp();
        return true;
    }
    auto& shown = w.run().get<IsDialogue::PerRun>().shown;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        IsDialogue* d = it->get();
        // A stale or inactive entry must not swallow the press; the dialog beneath gets it.
        if (!d || d->destroying() || !d->isActiveAndEnabled()) continue;
        engine::Button* out = d->backButton.get();
        if (out && !out->destroying() && out->isActiveAndEnabled() && out->interactable)
            out->click();  // what a tap on the dialog's way out does, sound and animation included
        else
            d->gameObject().setActive(false);
        return true;
    }
    return false;
}

}  // namespace

bool backReachesScreen(engine::World& w) {
    if (!w.backPressed()) return false;
    auto& handled = w.run().get<BackHandled>();
    if (handled.frame == w.time().frame) return false;
    // Stamped before closing, so a second controller asking this frame gets false even when the
    // first got true.
    handled.frame = w.time().frame;
    return !closeTop(w);
}
