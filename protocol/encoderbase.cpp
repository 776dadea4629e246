/*
 * Callers ask reserve() for room, print at writePosition() and report the length to advance();
 * flush() sends the text on.
 */
#include "encoderbase.h"

namespace BlockProtocol {

void EncoderBase::setBuffer(char *start, int capacity)
{
    m_start = start;
    m_capacity = start && capacity > 0 ? capacity : 0;
    m_position = m_start;
    m_room = m_capacity;
}

void EncoderBase::reserve(int needed)
{
    // With 20 bytes needed, a room of 27 flushes and 28 does not.
    if (m_room < needed + 8)
        flush();
}

void EncoderBase::advance(int written)
{
    if (written < 0 || written > m_room)
        written = m_room;
    m_position += written;
    m_room -= written;
}

void EncoderBase::flush()
{
    if (m_output && m_position > m_start)
        m_output->acceptText(m_start, unsigned(m_position - m_start));
    m_position = m_start;
    m_room = m_capacity;
}

} // namespace BlockProtocol
