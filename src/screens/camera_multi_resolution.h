#pragma once
// Fits the camera and the interface canvases to the screen's aspect ratio, once, when the screen is first
// enabled, and sets whether the device may sleep. Turning the device later changes nothing.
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

    /// Width / height rounded to hundredths, ties to even, as a whole number of hundredths (0.62 -> 62).
    static int roundedRatioHundredths(int width, int height);

private:
    void mainMenuFitting(int rr);
    void boardFitting(int rr);
};
