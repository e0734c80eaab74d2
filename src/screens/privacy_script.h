#pragma once
// The privacy button: opens the privacy policy's address with the platform's URL opener.
#include <string>

#include "engine/component.h"

class privacyScript : public engine::Component {
    ENGINE_COMPONENT(privacyScript)
public:
    static void bindMethods(engine::MethodTable& t);

    /// A setting, empty by default; handed to the opener as it stands, even when empty.
    std::string privacyPolicyUrl;

    void OpenPrivacyPilcyLink();
};
