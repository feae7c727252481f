/*
 * Loads the network module at the first call and returns that same pointer, null on failure, ever
 * after.
 */
#include "records/network.h"

#include "ui/module.h"

namespace fortaklya {

Network* network()
{
    static Network* const loaded = module_object<Network>(QStringLiteral("fortaklya-network"), kNetworkModuleEntry,
                                                          "no network, the network module could not be loaded:");
    return loaded;
}

} // namespace fortaklya
