// Feeds arbitrary datagrams to the direct-query reply decoder and the TXT
// record reader. The first two bytes double as the expected ID, so most inputs
// pass the header test and reach the record decoding.
#include "bonjourinfo.h"
#include "dnsquery.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), int(size));
    DNSQuery query;
    query.expectIdForTesting(size >= 2 ? uint16_t(data[0] << 8 | data[1]) : 0);
    if (query.decodeReply(datagram)) {
        BonjourInfo info;
        for (const auto &record : query.additionalRecords())
            info.parseTxtRecord(record->recordData(), record->recordLength());
    }
    BonjourInfo raw;
    raw.parseTxtRecord(datagram.constData(), datagram.size());
    return 0;
}
