#include "screens/privacy_script.h"

#include "engine/world.h"
#include "platform/services.h"

void privacyScript::bindMethods(engine::MethodTable& t) {
    t.add("OpenPrivacyPilcyLink", &privacyScript::OpenPrivacyPilcyLink);
}

void privacyScript::OpenPrivacyPilcyLink() { platform::urlOpener(world()).open(privacyPolicyUrl, world().log()); }
