#pragma once
// DNS-SD error codes in words, for the sentences that reach the user.

#include "bonjourdevice.h"

#include <QString>

class DnsServiceError {
public:
    // "the name does not exist", "the DNS-SD service is not running", ...;
    // a code not in the table is given with its number.
    static QString text(DNSServiceErrorType code);
};
