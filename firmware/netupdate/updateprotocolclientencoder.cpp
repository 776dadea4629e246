#include "updateprotocolclientencoder.h"

#include <cstdio>

bool UpdateProtocolClientEncoder::request(const char *text)
{
    discard();
    return append(text) && endLine();
}

bool UpdateProtocolClientEncoder::ping()
{
    return request("ping");
}
bool UpdateProtocolClientEncoder::deviceInfo()
{
    return request("deviceInfo");
}
bool UpdateProtocolClientEncoder::finish()
{
    return request("finish");
}
bool UpdateProtocolClientEncoder::commit()
{
    return request("commit");
}
bool UpdateProtocolClientEncoder::reset()
{
    return request("reset");
}

bool UpdateProtocolClientEncoder::prepare(const UpdateProtocolPrepare &request)
{
    discard();
    char piece[64];
    if (!append("prepare: "))
        return false;
    std::snprintf(piece, sizeof piece, "chipId=%u ", unsigned(request.chipId));
    if (!append(piece))
        return false;
    std::snprintf(piece, sizeof piece, "address=%u ", unsigned(request.address));
    if (!append(piece))
        return false;
    std::snprintf(piece, sizeof piece, "size=%u ", unsigned(request.size));
    if (!append(piece) || !append("signature="))
        return false;
    char signature[2 * sizeof request.signature + 1];
    for (size_t i = 0; i < sizeof request.signature; ++i)
        std::snprintf(signature + 2 * i, 3, "%02X", unsigned(request.signature[i]));
    return append(signature) && endLine();
}
