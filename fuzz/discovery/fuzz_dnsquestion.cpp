// Feeds arbitrary datagrams to the emulator's responder, which reads queries
// from the network.
#include "unitdnsresponder.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Static, so that the one application object exists before the first input and stays for all
    // later ones.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first input and reused afterwards, so any state the responder keeps carries
    // over between inputs.
    static UnitDnsResponder *responder = [] {
        auto *r = new UnitDnsResponder;
        UnitServiceInfo unit = UnitServiceInfo::forUnit("Fuzz Unit", true, true, "00", "1", "2");
        unit.hostName = "fuzz";
        r->setService(unit);
        return r;
    }();
    // The result is ignored: an input counts as handled when the call returns.
    responder->replyTo(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
