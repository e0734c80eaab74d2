#pragma once
// Shows the chosen banners while the object that carries it is enabled, and hides them when it is disabled.
// It keeps no state: what is visible is the adapter's slots, which every handler naming a corner shares. So
// disabling any handler that names a corner hides that corner, even while another one that names it is still
// enabled, and enabling a second one reloads it. Screens therefore give each corner to one handler at a time.
#include "engine/component.h"

class NewBannerHandler : public engine::Component {
    ENGINE_COMPONENT(NewBannerHandler)
public:
    static void bindMethods(engine::MethodTable&) {}

    bool bannerBottomLeft = false;
    bool bannerBottomRight = false;
    bool bannerTopLeft = false;
    bool bannerTopRight = false;
    bool BannerBox = false;
    /// Box position index as the facade's showBoxBanner reads it (0 to 7).
    int bannerBoxPos = 0;

    void onEnable() override;
    void onDisable() override;
};
