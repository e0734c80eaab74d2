#include "screens/privacy_script.h"

#include "engine/world.h"
#include "platform/services.h"
#include "screens/toast.h"

void privacyScript::bindMethods(engine::MethodTable& t) {
    t.add("OpenPrivacyPilcyLink", &privacyScript::OpenPrivacyPilcyLink);
}

void privacyScript::OpenPrivacyPilcyLink() {
    const bool opened = platform::urlOpener(world()).open(privacyPolicyUrl, world().log());
    // The address goes to the opener as it stands; the button then says why nothing opened.
    if (privacyPolicyUrl.empty())
        Toast::show(world(), kNoAddress);
    else if (!opened)
        Toast::show(world(), kNotOpened);
}
