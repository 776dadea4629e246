/*
 * Translates in two steps: fromAvahi() folds Avahi's error numbers into the smaller set of DNS-SD
 * codes, and text() turns such a code into a translated phrase. Both accept any number, falling
 * back to Unknown and to a numbered phrase.
 */
#include "dnsserviceerror.h"

#include <avahi-common/error.h>

#include <QCoreApplication>

QString DnsServiceError::text(DNSServiceErrorType code)
{
    struct Row {
        DNSServiceErrorType code;
        const char *words;
    };
    // QT_TRANSLATE_NOOP only marks the literals for the translation tools. The table therefore
    // holds the source text, and the lookup happens on each call, in the language installed at
    // that moment. The context string must be the same here and in translate(), or no translation
    // is found.
    static const Row rows[] = {
        {NoError, QT_TRANSLATE_NOOP("DnsServiceError", "no error")},
        {Unknown, QT_TRANSLATE_NOOP("DnsServiceError", "an unknown error of the DNS-SD service")},
        {NoSuchName, QT_TRANSLATE_NOOP("DnsServiceError", "the name does not exist on the network")},
        {NoMemory, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service ran out of memory")},
        {BadParam, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service was asked with a bad parameter")},
        {BadReference, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD request is no longer valid")},
        {BadState, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service is in the wrong state for the request")},
        {Unsupported, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service does not support the request")},
        {NotInitialized,
         QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service is not running or cannot be reached")},
        {Invalid, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service reported an invalid answer")},
        {Refused, QT_TRANSLATE_NOOP("DnsServiceError", "the DNS-SD service refused the request")},
        {NoSuchRecord, QT_TRANSLATE_NOOP("DnsServiceError", "the unit did not publish the record asked for")},
        {Timeout, QT_TRANSLATE_NOOP("DnsServiceError", "no answer came in time")},
    };
    for (const Row &row : rows) {
        if (row.code == code)
            return QCoreApplication::translate("DnsServiceError", row.words);
    }
    // A code of 12345 without a row reads "DNS-SD error 12345".
    return QCoreApplication::translate("DnsServiceError", "DNS-SD error %1").arg(code);
}

// The mapping loses detail, since several Avahi errors share one code, so it cannot be reversed.
// Invalid and NoSuchRecord have a phrase above but are never returned from here.
DNSServiceErrorType DnsServiceError::fromAvahi(int avahiError)
{
    switch (avahiError) {
    case AVAHI_OK:
        return NoError;
    case AVAHI_ERR_TIMEOUT:
        return Timeout;
    case AVAHI_ERR_NOT_FOUND:
        return NoSuchName;
    case AVAHI_ERR_NO_MEMORY:
        return NoMemory;
    // Malformed names, types, records and arguments all count as a bad request by the caller.
    case AVAHI_ERR_INVALID_HOST_NAME:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_RECORD:
    case AVAHI_ERR_INVALID_ARGUMENT:
        return BadParam;
    case AVAHI_ERR_BAD_STATE:
        return BadState;
    case AVAHI_ERR_NOT_SUPPORTED:
        return Unsupported;
    // No daemon, a lost connection and a D-Bus error look the same to the user: the service cannot
    // be reached.
    case AVAHI_ERR_NO_DAEMON:
    case AVAHI_ERR_DISCONNECTED:
    case AVAHI_ERR_DBUS_ERROR:
        return NotInitialized;
    // Missing permission and exhausted client or object limits are both reported as a refusal.
    case AVAHI_ERR_ACCESS_DENIED:
    case AVAHI_ERR_NOT_PERMITTED:
    case AVAHI_ERR_TOO_MANY_CLIENTS:
    case AVAHI_ERR_TOO_MANY_OBJECTS:
        return Refused;
    case AVAHI_ERR_INVALID_OBJECT:
        return BadReference;
    default:
        return Unknown;
    }
}
