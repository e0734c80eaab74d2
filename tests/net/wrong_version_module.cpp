// A network module built for another version of the boundary: it has the entry point, but the game must
// not use its table.
#include "net/net_api.h"

extern "C" __attribute__((visibility("default"))) const DfNetApi* dicefuse_net_api() {
    static const DfNetApi api{DF_NET_API_VERSION + 1, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &api;
}
