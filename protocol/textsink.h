#pragma once
// Where encoded protocol text goes, and what the decoder itself is: something
// that takes bytes and says how many it took.

namespace BlockProtocol {

class TextSink {
public:
    virtual ~TextSink() = default;
    // Returns the number of bytes of `data` taken.
    virtual int acceptText(const char *data, unsigned length) = 0;
};

} // namespace BlockProtocol
