#pragma once
// Where the update-protocol encoder hands its finished text.

class IUpdateProtocolSender {
public:
    virtual ~IUpdateProtocolSender() = default;
    // True when the bytes were handed to the connection.
    virtual bool send(const char *data, unsigned length) = 0;
};
