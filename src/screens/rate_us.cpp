#include "screens/rate_us.h"

#include "engine/object.h"
#include "engine/world.h"
#include "game/store_codec.h"
#include "platform/services.h"
#include "screens/toast.h"

void RateUs::bindMethods(engine::MethodTable& t) { t.add("Clicked", &RateUs::Clicked); }

void RateUs::start() {
    auto& store = world().store();
    // Written once: a second showing must not forget that the player already rated.
    if (!store.hasKey(kRatedKey)) {
        store.setInt(kRatedKey, 0);
        store.flush();
    }
}

void RateUs::Clicked() {
    auto& store = world().store();
    store.setInt(kRatedKey, 1);
    store.flush();
    // Whether any app store handles the address is the platform's business; the key and the dialog change
    // all the same. An address that cannot even be handed over, or that the opener then finds nothing for
    // (no app store on a desktop), is the player's to know.
    opening_ = platform::urlOpener(world()).open(kStorePagePrefix + GameId, world().log());
    if (!opening_) Toast::show(world(), kStorePageFailed);
    if (engine::Object* d = dialog.get()) d->setActive(false);
}

void RateUs::update() {
    // The opener's answer comes from its own thread: asked here, on the frame loop, once a frame, until it
    // has come.
    if (!opening_.handedOver() || !opening_.settled()) return;
    if (opening_.failedLater()) Toast::show(world(), kStorePageFailed);
    opening_ = platform::OpenResult();
}
