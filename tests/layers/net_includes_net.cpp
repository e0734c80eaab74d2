// Control for net_includes_engine.cpp: the same set-up compiles what the network side may include.
#include "net/net_module.h"
