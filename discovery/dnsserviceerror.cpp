#include "dnsserviceerror.h"

QString DnsServiceError::text(DNSServiceErrorType code)
{
    struct Row {
        DNSServiceErrorType code;
        const char *words;
    };
    static const Row rows[] = {
        {kDNSServiceErr_NoError, "no error"},
        {kDNSServiceErr_Unknown, "an unknown error of the DNS-SD service"},
        {kDNSServiceErr_NoSuchName, "the name does not exist on the network"},
        {kDNSServiceErr_NoMemory, "the DNS-SD service ran out of memory"},
        {kDNSServiceErr_BadParam, "the DNS-SD service was asked with a bad parameter"},
        {kDNSServiceErr_BadReference, "the DNS-SD request is no longer valid"},
        {kDNSServiceErr_BadState, "the DNS-SD service is in the wrong state for the request"},
        {kDNSServiceErr_BadFlags, "the DNS-SD service was asked with bad flags"},
        {kDNSServiceErr_Unsupported, "the DNS-SD service does not support the request"},
        {kDNSServiceErr_NotInitialized, "the DNS-SD service is not running"},
        {kDNSServiceErr_AlreadyRegistered, "the name is already registered"},
        {kDNSServiceErr_NameConflict, "another device uses the same name"},
        {kDNSServiceErr_Invalid, "the DNS-SD service reported an invalid answer"},
        {kDNSServiceErr_Firewall, "a firewall blocks DNS-SD"},
        {kDNSServiceErr_Incompatible, "the DNS-SD library does not match the running service"},
        {kDNSServiceErr_BadInterfaceIndex, "the network interface does not exist"},
        {kDNSServiceErr_Refused, "the DNS-SD service refused the request"},
        {kDNSServiceErr_NoSuchRecord, "the unit did not publish the record asked for"},
        {kDNSServiceErr_NoAuth, "the DNS-SD service refused the request for lack of authorisation"},
        {kDNSServiceErr_NoSuchKey, "the key does not exist"},
        {kDNSServiceErr_NATTraversal, "address translation on the network failed"},
        {kDNSServiceErr_DoubleNAT, "the network translates addresses twice"},
        {kDNSServiceErr_BadTime, "the clocks disagree"},
    };
    for (const Row &row : rows) {
        if (row.code == code)
            return QString::fromLatin1(row.words);
    }
    return QStringLiteral("DNS-SD error %1").arg(code);
}
