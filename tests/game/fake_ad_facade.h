#pragma once
// Stands in for the ad facade in the board tests: records the rewarded-video requests it is asked for by
// name, and the guard takes it out of the screen controller's seam again when the test ends.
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

struct FacadeGuard {
    ~FacadeGuard() { UI_Controller::adFacade.reset(); }
};

}  // namespace boardtest
