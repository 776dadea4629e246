#pragma once
// Takes apart a client's request lines for the unit's side of the update
// protocol. Strict as a unit is: a request word is the whole line, a prepare
// carries each of its four keys exactly once with a value that fits.

#include "iupdateprotocolunitrxtextsink.h"
#include "updateprotocoldecoderbase.h"

class UpdateProtocolUnitDecoder : public UpdateProtocolDecoderBase {
public:
    explicit UpdateProtocolUnitDecoder(IUpdateProtocolUnitRxTextSink *sink = nullptr) : m_sink(sink) {}
    void setSink(IUpdateProtocolUnitRxTextSink *sink) { m_sink = sink; }

    void handleLine() override;

private:
    void handlePrepare(const char *rest);

    IUpdateProtocolUnitRxTextSink *m_sink;
};
