#pragma once
// The values of the network update protocol: request kinds, reply keywords,
// error reasons, the unit's device information and a prepare request's
// parameters.

#include "bytereader.h"

#include <QMetaType>

#include <cstdint>

namespace UpdateProtocolRequest {
enum Kind : int {
    None = 0,
    Ping = 1,
    DeviceInfo = 2,
    Prepare = 3,
    Commit = 4,
    Finish = 5,
    Reset = 6,
    Greeting = 7,
    Data = 8,
};
}

namespace UpdateProtocolKeyword {
enum Id : int {
    Version = 0,
    OkWithValues = 1,
    Ok = 2,
    Error = 3,
    Status = 4,
    Unknown = 5,
};
}

enum UpdateProtocolErrorCodeId : int {
    UpdateProtocolErrorOk = 0,
    UpdateProtocolErrorSyntax = 1,
    UpdateProtocolErrorInvalidValue = 2,
    UpdateProtocolErrorUnsupportedRequest = 3,
    UpdateProtocolErrorUnsupportedParameter = 4,
    UpdateProtocolErrorNoResource = 5,
    UpdateProtocolErrorInvalidSize = 6,
    UpdateProtocolErrorInvalidState = 7,
    UpdateProtocolErrorChecksumMismatch = 8,
    UpdateProtocolErrorCommitFailed = 9,
    UpdateProtocolErrorRejected = 10,
    UpdateProtocolErrorOther = 12,
};

// Why the controller reports an upload or a commit as failed: the unit's
// refusal sorted by what it means for the run, or a send the socket refused.
struct UpdateProtocolFailure {
    enum Status : int {
        SocketRefusedData = 1,
        RequestRefused = 2,
        InvalidState = 3,
        NoResource = 4,
        ChecksumMismatch = 5,
        CommitRefused = 6,
        Rejected = 7,
        OtherError = 8,
    };
    // "the unit refused the request", ...; a value not in the table as "an unknown failure".
    static const char *text(Status status);
};

enum UpdateProtocolProductIdType : int32_t {
    UpdateProtocolProductIdPci = 0,
    UpdateProtocolProductIdUsb = 1,
    UpdateProtocolProductIdRev = 2,
};

struct UpdateProtocolDeviceInfo {
    int32_t protocolVersion = 0;
    UpdateProtocolProductIdType productIdType = UpdateProtocolProductIdPci;
    uint8_t productId[4] = {};
    char uniqueId[24] = {};
    char internalVersions[256] = {};
    uint8_t challenge[20] = {};
    char releaseVersion[16] = {};
    char maxBlobsAllowed[4] = {};

    // The 16-bit product id: bytes 2 and 3, byte 2 high.
    uint16_t productId16() const { return ByteOrder::loadU16be(productId + 2); }
};

struct UpdateProtocolPrepare {
    uint32_t chipId = 0;
    uint32_t address = 0;
    uint32_t size = 0;
    uint8_t signature[20] = {};
};

Q_DECLARE_METATYPE(UpdateProtocolErrorCodeId)
Q_DECLARE_METATYPE(UpdateProtocolDeviceInfo)
