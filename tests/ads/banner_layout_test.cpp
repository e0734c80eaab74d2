// Where the window's test banners sit among the game's own pictures: they fit a narrow screen's width
// keeping their aspect, and they lie under the game's dialogs and its message strip, which must always be
// readable over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/ads_fixture.h"
#include "backend/shared/draw_list.h"
#include "engine/object.h"
#include "engine/widgets.h"
#include "platform/stand_in_ad_overlay.h"
#include "screens/toast.h"

namespace {

using adstest::AdsFixture;
using engine::Object;
using platform::StandInAdOverlay;

/// Every widget of the object and its children, with their rectangles in world units.
struct Rect {
    float left, right, bottom, top;
};
void collect(Object& o, std::vector<std::pair<engine::Widget*, Rect>>& out) {
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<engine::Widget*>(c.get())) {
            const engine::Vec3 p = o.position(), s = o.lossyScale();
            const float hw = w->size.x * s.x / 2, hh = w->size.y * s.y / 2;
            out.push_back({w, {p.x - hw, p.x + hw, p.y - hh, p.y + hh}});
        }
    for (Object* child : o.children()) collect(*child, out);
}

TEST(BannerLayout, BannersFitTheScreensWidthKeepingTheirAspect) {
    struct Case {
        int width, height;
        float bannerWidthDp;  // what a 320 dp banner is shown as
    };
    // A 640 dp tall screen: 1080 x 1920 is 360 dp across, 360 x 780 only 295, 720 x 1600 288.
    const Case cases[] = {{1080, 1920, 320}, {360, 780, 640.0f * 360 / 780}, {720, 1600, 640.0f * 720 / 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        AdsFixture f({}, {true, false});
        StandInAdOverlay& overlay = platform::addStandInAdOverlay(f.world(), 3);
        f.world().screen().width = c.width, f.world().screen().height = c.height;
        f.world().camera().size = 5;  // 64 dp a unit
        const float halfW = 5.0f * float(c.width) / float(c.height);
        f.facade().showbannerbottomLeft();
        f.facade().showBoxBanner(7);  // TopRight
        f.settle();
        ASSERT_EQ(overlay.banners().size(), 2u);
        for (const auto& h : overlay.banners()) {
            Object* view = h.get();
            ASSERT_NE(view, nullptr);
            SCOPED_TRACE(view->name());
            const bool box = view->name() == "BoxBanner";
            const float aspect = box ? 300.0f / 250 : 320.0f / 50;
            auto* face = view->getComponent<engine::Image>();
            ASSERT_NE(face, nullptr);
            const float shownW = face->size.x * view->lossyScale().x, shownH = face->size.y * view->lossyScale().y;
            EXPECT_NEAR(shownW / shownH, aspect, 1e-3);
            const float wantDp = std::min(box ? 300.0f : 320.0f, 2 * halfW * 64);
            EXPECT_NEAR(shownW * 64, wantDp, 1e-2);
            if (!box) {
                EXPECT_NEAR(shownW * 64, c.bannerWidthDp, 1e-2);
            }
            // In its corner, and nothing of it (the words included) past the screen's edges.
            const engine::Vec3 p = view->position();
            EXPECT_NEAR(box ? p.x + shownW / 2 : p.x - shownW / 2, box ? halfW : -halfW, 1e-4);
            std::vector<std::pair<engine::Widget*, Rect>> parts;
            collect(*view, parts);
            ASSERT_GE(parts.size(), 4u);
            for (const auto& [widget, r] : parts) {
                SCOPED_TRACE(widget->gameObject().name());
                EXPECT_GE(r.left, -halfW - 1e-4f);
                EXPECT_LE(r.right, halfW + 1e-4f);
            }
        }
    }
}

/// Where a text is in the frame's drawing order (-1 when it is not drawn).
int drawnAt(const std::vector<backend::DrawItem>& items, const std::string& words) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == backend::DrawItem::Kind::Text && items[i].text == words) return int(i);
    return -1;
}

TEST(BannerLayout, TheMessageStripAndDialogsDrawOverTheMenusBanner) {
    AdsFixture f({}, {true, false});
    platform::addStandInAdOverlay(f.world(), 3);
    engine::World& w = f.world();
    w.screen().width = 1080, w.screen().height = 1920;
    registerScenes(w);
    w.loadSceneNow(w.sceneIndex("MainMenue"));
    f.settle();
    ASSERT_TRUE(w.find("Banner"));
    ASSERT_TRUE(w.find("ConsentPanel"));

    // A message near the bottom, where the bottom-left banner is: drawn after (over) every part of it.
    Toast::show(w, "No privacy policy address is set");
    f.frames(1);
    std::vector<backend::DrawItem> items = backend::buildDrawList(w);
    const int toastAt = drawnAt(items, "No privacy policy address is set");
    const int bannerAt = drawnAt(items, "Test ad");
    ASSERT_GE(toastAt, 0);
    ASSERT_GE(bannerAt, 0);
    EXPECT_GT(toastAt, bannerAt);

    // A dialog's shade dims the banner and the consent question with the rest of the menu.
    Object* rate = w.findIncludingInactive("RateDialog");
    ASSERT_NE(rate, nullptr);
    rate->setActive(true);
    f.frames(1);
    auto* shade = rate->findChild("Shade")->getComponent<engine::Button>();
    std::vector<std::pair<engine::Widget*, Rect>> under;
    collect(*w.find("ConsentPanel"), under);
    collect(*w.find("Banner"), under);
    ASSERT_GE(under.size(), 6u);
    for (const auto& [widget, r] : under) {
        SCOPED_TRACE(widget->gameObject().name());
        EXPECT_LT(widget->layer, shade->layer);
    }
    // And the same in the frame's drawing order.
    items = backend::buildDrawList(w);
    const int questionAt = drawnAt(items, "Personalised ads?");
    const int rateAt = drawnAt(items, "Enjoying Dice Fuse?");
    ASSERT_GE(questionAt, 0);
    ASSERT_GE(rateAt, 0);
    EXPECT_LT(questionAt, rateAt);
    EXPECT_LT(drawnAt(items, "Test ad"), rateAt);
}

}  // namespace
