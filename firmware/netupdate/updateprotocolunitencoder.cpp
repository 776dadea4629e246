#include "updateprotocolunitencoder.h"

#include <cstdio>
#include <cstring>

namespace {

// Text that can stand between double quotes: no quote, no control character.
bool quotable(const char *text, size_t size)
{
    for (size_t i = 0; i < size && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

const char *UpdateProtocolUnitEncoder::reasonText(UpdateProtocolErrorCodeId reason)
{
    switch (reason) {
    case UpdateProtocolErrorOk:
        return "ok";
    case UpdateProtocolErrorSyntax:
        return "syntax";
    case UpdateProtocolErrorInvalidValue:
        return "invalid value";
    case UpdateProtocolErrorUnsupportedRequest:
        return "unsupported request";
    case UpdateProtocolErrorUnsupportedParameter:
        return "unsupported parameter";
    case UpdateProtocolErrorNoResource:
        return "no resource";
    case UpdateProtocolErrorInvalidSize:
        return "invalid size";
    case UpdateProtocolErrorInvalidState:
        return "invalid state";
    case UpdateProtocolErrorChecksumMismatch:
        return "checksum mismatch";
    case UpdateProtocolErrorCommitFailed:
        return "commit failed";
    case UpdateProtocolErrorRejected:
        return "rejected";
    case UpdateProtocolErrorOther:
        break;
    }
    return "failed";
}

bool UpdateProtocolUnitEncoder::line(const char *text)
{
    discard();
    return append(text) && endLine();
}

bool UpdateProtocolUnitEncoder::greeting(int major, int minor)
{
    char text[64];
    std::snprintf(text, sizeof text, "Update Protocol Version: %d.%d", major, minor);
    return line(text);
}

bool UpdateProtocolUnitEncoder::ok()
{
    return line("ok");
}

bool UpdateProtocolUnitEncoder::error(UpdateProtocolErrorCodeId reason)
{
    char text[64];
    std::snprintf(text, sizeof text, "error: %s", reasonText(reason));
    return line(text);
}

bool UpdateProtocolUnitEncoder::status(const char *key, int percent)
{
    char text[64];
    std::snprintf(text, sizeof text, "status: %s=%d", key, percent < 0 ? 0 : percent);
    return line(text);
}

bool UpdateProtocolUnitEncoder::verifyProgress(int percent)
{
    return status("verify", percent);
}
bool UpdateProtocolUnitEncoder::eraseProgress(int percent)
{
    return status("erase", percent);
}
bool UpdateProtocolUnitEncoder::writeProgress(int percent)
{
    return status("write", percent);
}

bool UpdateProtocolUnitEncoder::okDeviceInfo(const UpdateProtocolDeviceInfo &info)
{
    if (!quotable(info.uniqueId, sizeof info.uniqueId) || !quotable(info.internalVersions, sizeof info.internalVersions)
        || !quotable(info.releaseVersion, sizeof info.releaseVersion)
        || !quotable(info.maxBlobsAllowed, sizeof info.maxBlobsAllowed))
        return false;
    static const char *const IdTypes[] = {"PCI", "USB", "REV"};
    const int idType = info.productIdType >= 0 && info.productIdType <= 2 ? info.productIdType : 1;
    char piece[96];
    discard();
    std::snprintf(piece, sizeof piece, "ok: protocolVersion=%d productIdType=\"%s\" productId=%02X%02X%02X%02X",
                  int(info.protocolVersion), IdTypes[idType], unsigned(info.productId[0]), unsigned(info.productId[1]),
                  unsigned(info.productId[2]), unsigned(info.productId[3]));
    if (!append(piece))
        return false;
    // Fields are zero-terminated inside their arrays; never read past them.
    const auto quotedField = [this](const char *key, const char *field, size_t size, bool always) {
        const size_t length = strnlen(field, size);
        if (length == 0 && !always)
            return true;
        return append(" ") && append(key) && append("=\"") && append(field, unsigned(length)) && append("\"");
    };
    if (!quotedField("uniqueId", info.uniqueId, sizeof info.uniqueId - 1, true)
        || !quotedField("internalVersions", info.internalVersions, sizeof info.internalVersions - 1, false))
        return false;
    char challenge[2 * sizeof info.challenge + 1];
    for (size_t i = 0; i < sizeof info.challenge; ++i)
        std::snprintf(challenge + 2 * i, 3, "%02X", unsigned(info.challenge[i]));
    if (!append(" challenge=") || !append(challenge))
        return false;
    if (!quotedField("releaseVersion", info.releaseVersion, sizeof info.releaseVersion - 1, false)
        || !quotedField("maxBlobsAllowed", info.maxBlobsAllowed, sizeof info.maxBlobsAllowed - 1, false))
        return false;
    return endLine();
}
