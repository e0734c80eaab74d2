// Must not compile: the board reads the run's flags from the seams, not from the screens that set them.
#include "screens/ui_controller.h"
