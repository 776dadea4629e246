#pragma once
// DNS-SD error codes (the numbers of the DNS-SD programming interface) and
// their words, for the sentences that reach the user.

#include "bonjourdevice.h"

#include <QString>

class DnsServiceError {
public:
    enum Code : DNSServiceErrorType {
        NoError = 0,
        Unknown = -65537,
        NoSuchName = -65538,
        NoMemory = -65539,
        BadParam = -65540,
        BadReference = -65541,
        BadState = -65542,
        Unsupported = -65544,
        NotInitialized = -65545,
        Invalid = -65549,
        Refused = -65553,
        NoSuchRecord = -65554,
        Timeout = -65568,
    };

    // "the name does not exist on the network", "no answer came in time", ...;
    // a code not in the table is given with its number.
    static QString text(DNSServiceErrorType code);
    // The code for an error of the DNS-SD daemon's client library.
    static DNSServiceErrorType fromAvahi(int avahiError);
};
