#pragma once
// The two profile queries of the social-network widgets (InitFb, FbLogin): the first name and the
// 128 × 128 picture, answered independently, each into its own widget. A name error goes to `onNameError`
// (InitFb logs it, FbLogin shows it); a picture without a texture is logged and leaves the image as it was.
// The answers hold handles: a widget gone by then is skipped.
#include <functional>
#include <string>

#include "engine/widgets.h"
#include "engine/world.h"

namespace social {

void queryProfile(engine::World& world, engine::Handle<engine::Text> name, engine::Handle<engine::Image> picture,
                  std::function<void(const std::string& error)> onNameError);

}  // namespace social
