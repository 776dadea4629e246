#pragma once
// Where a network link to a unit goes, and the call that opens it.

#include <cstdint>

class NetworkInterface {
public:
    virtual ~NetworkInterface() = default;
    virtual bool useLoopback() const = 0;
    // Four bytes of an IPv4 address, most significant first.
    virtual void address(uint8_t out[4]) const = 0;
    virtual int port() const = 0;
    virtual void setUseLoopback(bool useLoopback) = 0;
    virtual void setAddress(const uint8_t in[4]) = 0;
    virtual void setPort(int port) = 0;
    virtual void open() = 0;
};
