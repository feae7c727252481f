#include "records/online_records.h"

#include "records/internet_transfer.h"
#include "records/top_ten_window.h"
#include "table/state.h"

namespace fortaklya {

OnlineRecords::OnlineRecords(MainGlobals& main, InternetTransfer& inet, TopTenWindow& form3,
                             const QString& host, QObject* parent)
    : QObject(parent), main_(main), inet_(inet), form3_(form3), host_(host)
{
}

void OnlineRecords::Records() {}
void OnlineRecords::Save() {}
void OnlineRecords::send_record() {}
void OnlineRecords::ten_Click() {}

} // namespace fortaklya
