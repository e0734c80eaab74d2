#pragma once
// Fits the camera and the interface canvases to the screen's aspect ratio when the screen is first enabled,
// and sets whether the device may sleep. It fits again each time the screen takes another size (a window
// resized, a phone turned): from the scene's own values each time, so a screen that goes back to its old
// size looks as it did, and the difficulty buttons rise once however often a tall screen is fitted.
//
// The ratio is rounded to hundredths, an exact half going to the even neighbour (1200 x 1920 is 0.625 and
// gives 0.62), and then compared exactly with the two-decimal values of the rules.
#include <vector>

#include "engine/component.h"
#include "engine/widgets.h"

class CameraMultiResolution : public engine::Component {
    ENGINE_COMPONENT(CameraMultiResolution)
public:
    static void bindMethods(engine::MethodTable& t);

    /// The main menu's difficulty buttons, moved up on very tall screens.
    std::vector<engine::Handle<engine::Object>> difficulty_Buttons;
    engine::Handle<engine::CanvasScaler> canvas1;
    engine::Handle<engine::CanvasScaler> canvas2;
    bool ISMainScreen = false;
    bool IsGamePlayScreen = false;

    /// Camera size the board screen takes on tall screens.
    static constexpr float kTallCameraSize = 6.4f;

    void start() override;
    void onScreenResize() override;

    /// Width / height rounded to hundredths, ties to even, as a whole number of hundredths (0.62 -> 62).
    static int roundedRatioHundredths(int width, int height);

private:
    void fit();
    void mainMenuFitting(int rr);
    void boardFitting(int rr);

    /// What the scene set before the first fitting, put back before each later one.
    struct SceneValues {
        float cameraSize = 0;
        float canvas1 = 0, canvas2 = 0;
        std::vector<engine::Vec3> buttons;
    };
    SceneValues scene_;
    bool fitted_ = false;
};
