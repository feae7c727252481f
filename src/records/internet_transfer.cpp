#include "records/internet_transfer.h"

namespace fortaklya {

InternetTransfer::InternetTransfer(QObject* parent) : QObject(parent) {}
InternetTransfer::~InternetTransfer() = default;
void InternetTransfer::Cancel() {}
bool InternetTransfer::StillExecuting() const { return false; }
QString InternetTransfer::OpenURL(const QString&) { return {}; }

} // namespace fortaklya
