#include "screens/privacy_script.h"

#include "engine/world.h"
#include "platform/services.h"
#include "screens/toast.h"

void privacyScript::bindMethods(engine::MethodTable& t) {
    t.add("OpenPrivacyPilcyLink", &privacyScript::OpenPrivacyPilcyLink);
}

void privacyScript::OpenPrivacyPilcyLink() {
    opening_ = platform::urlOpener(world()).open(privacyPolicyUrl, world().log());
    // The address goes to the opener as it stands; the button then says why nothing opened.
    if (privacyPolicyUrl.empty())
        Toast::show(world(), kNoAddress);
    else if (!opening_)
        Toast::show(world(), kNotOpened);
}

void privacyScript::update() {
    // As the rate button: the opener's late answer is read on the frame loop once it has come.
    if (!opening_.handedOver() || !opening_.settled()) return;
    if (opening_.failedLater()) Toast::show(world(), kNotOpened);
    opening_ = platform::OpenResult();
}
