#pragma once
// Collects formatted protocol lines in a fixed buffer owned by the embedding
// object and hands them to an output when the buffer runs low or on flush().

#include "textsink.h"

namespace BlockProtocol {

class EncoderBase {
public:
    EncoderBase() = default;
    virtual ~EncoderBase() = default;
    EncoderBase(const EncoderBase &) = delete;
    EncoderBase &operator=(const EncoderBase &) = delete;

    virtual void setOutput(TextSink *output) { m_output = output; }
    TextSink *output() const { return m_output; }

    void setBuffer(char *start, int capacity);
    // Flushes when fewer than `needed` + 8 bytes are left.
    void reserve(int needed);
    // A negative count (a print that reported truncation) or one beyond the room
    // uses up the whole room.
    void advance(int written);
    // Hands the collected bytes to the output (if any) and empties the buffer.
    void flush();

    char *writePosition() const { return m_position; }
    int room() const { return m_room; }
    int capacity() const { return m_capacity; }
    int pendingBytes() const { return int(m_position - m_start); }

protected:
    char *m_position = nullptr;
    int m_room = 0;
    TextSink *m_output = nullptr;
    char *m_start = nullptr;
    int m_capacity = 0;
};

} // namespace BlockProtocol
