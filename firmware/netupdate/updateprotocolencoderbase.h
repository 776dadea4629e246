#pragma once
// Gathers one line of update-protocol text and hands it to the sender.

#include "iupdateprotocolsender.h"

class UpdateProtocolEncoderBase {
public:
    static constexpr unsigned BufferSize = 512;

    explicit UpdateProtocolEncoderBase(IUpdateProtocolSender *sender) : m_sender(sender) {}
    void setSender(IUpdateProtocolSender *sender) { m_sender = sender; }

protected:
    // Appends text, sending what was gathered first when it would not fit;
    // false when that send is refused.
    bool append(const char *text, unsigned length);
    bool append(const char *text);
    // Appends CR LF and sends the buffer; false when the sender refuses.
    bool endLine();
    void discard() { m_used = 0; }

private:
    bool flush();

    IUpdateProtocolSender *m_sender;
    char m_buffer[BufferSize];
    unsigned m_used = 0;
};
