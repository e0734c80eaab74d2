#pragma once
// Players' pictures, drawn from their sprite ids: "avatar:RRGGBB:I" is the initial I on a disc of colour
// RRGGBB (the social network stand-in derives both from the account), "avatar.none" the picture shown
// when nobody is logged in.
#include <string>

#include "engine/sprite_art.h"

namespace scenes::art {

/// True for the ids drawn here.
bool isAvatar(const std::string& id);
engine::Pixmap drawAvatar(const std::string& id, int width, int height);

}  // namespace scenes::art
