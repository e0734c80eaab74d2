/*
 * Asks the social network for first name and picture in two separate requests, whose callbacks
 * write to the widgets.
 */
#include "social/profile_queries.h"

#include "engine/log.h"
#include "platform/social_services.h"
#include "social/image_utils.h"

namespace social {

void queryProfile(engine::World& world, engine::Handle<engine::Text> name, engine::Handle<engine::Image> picture,
                  std::function<void(const std::string&)> onNameError) {
    auto& network = platform::socialNetwork(world);
    // Without a login neither request is sent, and onNameError is not called either.
    if (!network.isLoggedIn()) return;
    network.api("/me?fields=first_name", [name, onNameError](const platform::GraphResult& r) {
        if (!r.error.empty()) {
            if (onNameError) onNameError(r.error);
            return;
        }
        // A missing first_name becomes a JSON null, so the widget shows "null"; a number would
        // show as its JSON text.
        const auto& v = r.resultDictionary.contains("first_name") ? r.resultDictionary["first_name"] : nlohmann::json();
        if (auto* t = name.get()) t->text = v.is_string() ? v.get<std::string>() : v.dump();
    });
    // The world is captured by reference, so it must outlive the answer.
    network.api("/me/picture?type=square&height=128&width=128", [&world, picture](const platform::GraphResult& r) {
        if (!r.texture) {
            world.log().error(r.error);
            return;
        }
        const Sprite s = ImageUtils::CreateSprite(*r.texture, {0, 0, 128, 128}, {0, 0});
        if (auto* i = picture.get()) i->sprite = s.texture;
    });
}

}  // namespace social
