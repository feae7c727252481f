#include "records/network.h"

#include <QtDebug>

#include "ui/module.h"

namespace fortaklya {

Network* network()
{
    static Network* const loaded = [] () -> Network* {
        QString error;
        using Entry = Network* (*)();
        if (auto entry = reinterpret_cast<Entry>(module_entry(QStringLiteral("fortaklya-network"), kNetworkModuleEntry, &error)))
            return entry();
        qWarning().noquote() << "fortaklya: no network, the network module could not be loaded:" << error;
        return nullptr;
    }();
    return loaded;
}

} // namespace fortaklya
