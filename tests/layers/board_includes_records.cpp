// Must not compile: the board sits below the records made of it.
#include "records/record_format.h"
