#pragma once
// Stands in for the ad facade in the board tests: records the rewarded-video requests it is asked for by
// name. A test registers it in its own world's seam (UI_Controller::adFacade), which goes with that world.
#include <vector>

#include "engine/component.h"
#include "screens/ui_controller.h"

namespace boardtest {

class FakeAdFacade : public engine::Component {
    ENGINE_COMPONENT(FakeAdFacade)
public:
    static void bindMethods(engine::MethodTable& t) {
        t.add("ShowRewardedVideAdGeneric", &FakeAdFacade::ShowRewardedVideAdGeneric);
    }
    std::vector<int> requests;
    void ShowRewardedVideAdGeneric(int i) { requests.push_back(i); }
};

}  // namespace boardtest
