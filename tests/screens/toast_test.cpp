// The message toast: failures reach the window, for a few seconds of game time, across scene loads, and the
// toast never takes a touch.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/notices.h"
#include "platform/url_opener.h"
#include "scenes/splash_scene.h"
#include "screens/privacy_script.h"
#include "screens/rate_us.h"
#include "screens/toast.h"
#include "seams/toast_seam.h"
#include "screens_fixture.h"

namespace screenstest {
namespace {

class ToastTest : public ScreensTest {
public:
    // The message the toast holds, as opposed to drawnWords(), which reads the widget. Tests
    // compare both, so a message that is held but not drawn is noticed.
    std::string toast() { return Toast::current(world()); }
    // Each scene may bring a toast of its own; a copy already marked for destruction is not
    // counted.
    int toastObjects() {
        int n = 0;
        for (engine::Object* o : world().objects())
            if (!o->destroying() && o->getComponent<Toast>()) ++n;
        return n;
    }
    /// The words the toast's own text widget shows ("" when hidden).
    std::string drawnWords() {
        engine::Object* o = world().find("Toast");
        engine::Object* words = o ? findDescendant(*o, "Words") : nullptr;
        auto* t = words ? words->getComponent<engine::Text>() : nullptr;
        return t && t->isActiveAndEnabled() ? t->text : "";
    }
};

TEST_F(ToastTest, StoreTroublesAreShownInTheGamesWords) {
    using engine::NoticeKind;
    const std::pair<NoticeKind, const char*> cases[] = {
        {NoticeKind::StoreMemoryOnly, "Progress will not be kept this session"},
        {NoticeKind::StoreNotSaved, "Could not save progress; will retry"},
        {NoticeKind::StoreMovedAside, "A damaged save was set aside"},
        {NoticeKind::StoreReplaced, "Save file replaced; progress kept"},
    };
    open("MainMenue");
    // The notices follow one another a frame apart, far less than a message lasts, so each must
    // replace the one before it at once. The path posted with a notice must not appear in the
    // words, and the frame must empty the queue.
    for (const auto& [kind, words] : cases) {
        SCOPED_TRACE(words);
        world().notices().post(kind, "/some/store.sqlite");
        rt->step();
        EXPECT_EQ(toast(), words);
        EXPECT_EQ(drawnWords(), words);
        EXPECT_TRUE(world().notices().empty());
    }
}

TEST_F(ToastTest, ADamagedStoreAtStartUpIsShownOnTheFirstScreen) {
    // The store is opened before any scene exists: its notice waits for the first toast.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("dicefuse_toast_" + std::to_string(getpid()));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "store.sqlite").string();
    {
        // The inner block closes the file, so its contents are written out before the store opens
        // it.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "this is not a database";
    }
    // The fixture has already started a run on another store. It is ended first, and the new world
    // needs its scenes registered again.
    rt.reset();
    rt.emplace(path);
    registerScenes(world());
    open(scenes::kSplashScene);
    rt->step();
    EXPECT_EQ(toast(), "A damaged save was set aside");
    // The run ends before the directory is removed, so the store is no longer in use. The
    // fixture's own reset afterwards finds nothing left to end.
    rt.reset();
    std::filesystem::remove_all(dir);
}

TEST_F(ToastTest, AMessageLastsItsGameSecondsAndOutlivesASceneLoad) {
    open("MainMenue");
    Toast::show(world(), "hello");
    rt->step();
    EXPECT_EQ(drawnWords(), "hello");
    rt->advance(1);
    world().loadScene("GamePlay");
    rt->step();
    rt->step();
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_EQ(toastObjects(), 1) << "the kept toast stays; the board's own copy goes";
    EXPECT_EQ(drawnWords(), "hello");
    // The 3.0 / 60 makes up for the three single steps since show(). Together with the full second
    // above, the total comes to kSeconds, and the message is still up; two more frames take it
    // past the end.
    rt->advance(Toast::kSeconds - 1 - 3.0 / 60);
    EXPECT_EQ(toast(), "hello");
    rt->advance(2.0 / 60);
    EXPECT_EQ(toast(), "");
    EXPECT_EQ(drawnWords(), "");
}

// The folders below the screens show their messages through the seam, not the widget: the widget paints
// them all the same, and Toast::current reads the same words.
TEST_F(ToastTest, TheWidgetPaintsAMessageShownThroughTheSeam) {
    open("MainMenue");
    ToastSeam::show(world(), "shown from below");
    rt->step();
    EXPECT_EQ(drawnWords(), "shown from below");
    EXPECT_EQ(toast(), "shown from below");
}

TEST_F(ToastTest, LinkButtonsSayWhenNothingOpened) {
    struct Case {
        const char* what;
        const char* button;
        std::string privacyUrl;
        bool opens;
        std::string words;  // "" = no message
        bool failsLater = false;  // handed over, then the opener found nothing that opens it
    };
    const Case cases[] = {
        {"empty privacy address", "PrivacyButton", "", true, privacyScript::kNoAddress},
        {"privacy page refused", "PrivacyButton", "https://example.org/privacy", false, privacyScript::kNotOpened},
        {"privacy page opened", "PrivacyButton", "https://example.org/privacy", true, ""},
        {"privacy page opened nowhere", "PrivacyButton", "https://example.org/privacy", true, privacyScript::kNotOpened, true},
        {"store page refused", "RateNowButton", "", false, RateUs::kStorePageFailed},
        {"store page opened", "RateNowButton", "", true, ""},
        {"store page opened nowhere", "RateNowButton", "", true, RateUs::kStorePageFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        auto& opener = dynamic_cast<platform::RecordingUrlOpener&>(platform::urlOpener(world()));
        opener.handsOver = c.opens;
        opener.failsLater = c.failsLater;
        open("MainMenue");
        world().findComponent<privacyScript>()->privacyPolicyUrl = c.privacyUrl;
        if (std::string(c.button) == "RateNowButton") {
            tap("RateButton");
            rt->step();
        }
        tap(c.button);
        rt->step();
        EXPECT_EQ(opener.opened.size(), 1u);
        EXPECT_EQ(toast(), c.words);
    }
}

TEST_F(ToastTest, TheToastTakesNoTouch) {
    // The toast's strip laid over the power-up button: a tap on the button still opens the power-up dialog.
    open("GamePlay");
    rt->advance(1.2);
    Toast::show(world(), "a long message across the screen");
    rt->step();
    engine::Object* t = world().find("Toast");
    ASSERT_NE(t, nullptr);
    auto* strip = findDescendant(*t, "Strip")->getComponent<engine::Image>();
    engine::Button* power = button("PowerUpBtn");
    ASSERT_NE(power, nullptr);
    const engine::Vec3 at = power->gameObject().position();
    // Moves the strip so that it lies exactly over the button that will be tapped.
    strip->gameObject().setPosition(at);
    // These two checks make the tap meaningful: the strip covers the point and lies on a higher
    // layer, so a strip that took touches would get this one before the button.
    ASSERT_TRUE(strip->isActiveAndEnabled() && strip->contains(at));
    ASSERT_GT(strip->layer, power->layer);
    rt->tap(at);
    rt->step();
    EXPECT_TRUE(shown("PowerUpDialogue"));
}

}  // namespace
}  // namespace screenstest
