#pragma once
// Where encoded protocol text goes, and what the decoder itself is: something
// that takes bytes and says how many it took.

#include "receivebuffer.h"

namespace BlockProtocol {

class TextSink {
public:
    virtual ~TextSink() = default;
    // Returns the number of bytes of `data` taken.
    virtual int acceptText(const char *data, unsigned length) = 0;
};

// A unit link's receive buffer; the decoder takes lines up to its size.
using LinkReceiveBuffer = ReceiveBuffer<2048>;

} // namespace BlockProtocol
