#pragma once
// The privacy button: opens the privacy policy's address with the platform's URL opener.
#include <string>

#include "engine/component.h"
#include "platform/url_opener.h"

class privacyScript : public engine::Component {
    ENGINE_COMPONENT(privacyScript)
public:
    static void bindMethods(engine::MethodTable& t);

    /// A setting, empty by default; handed to the opener as it stands, even when empty.
    std::string privacyPolicyUrl;

    /// What the player reads when the button opens nothing.
    static constexpr const char* kNoAddress = "No privacy policy address is set";
    static constexpr const char* kNotOpened = "The privacy policy could not be opened";

    void OpenPrivacyPilcyLink();
    void update() override;

private:
    /// The last press's address, while its opener may still say that nothing opened it.
    platform::OpenResult opening_;
};
