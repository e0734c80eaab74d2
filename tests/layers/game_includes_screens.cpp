// Must not compile: the board controller sits below the screens; it shows a message through
// seams/toast_seam.h, never through the widget that paints it.
#include "screens/toast.h"
