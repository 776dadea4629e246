#pragma once

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>

#include <QString>

// The functions of libavahi-client this folder calls. The library is opened
// when discovery first needs it rather than linked: it brings D-Bus and
// systemd's library with it, which the window's first paint does not need.
#define TESSARY_AVAHI_FUNCTIONS(F)                                                                                     \
    F(avahi_client_new)                                                                                                \
    F(avahi_client_free)                                                                                               \
    F(avahi_client_errno)                                                                                              \
    F(avahi_service_browser_new)                                                                                       \
    F(avahi_service_browser_get_client)                                                                                \
    F(avahi_service_browser_free)                                                                                      \
    F(avahi_service_resolver_new)                                                                                      \
    F(avahi_service_resolver_get_client)                                                                               \
    F(avahi_service_resolver_free)                                                                                     \
    F(avahi_record_browser_new)                                                                                        \
    F(avahi_record_browser_get_client)                                                                                 \
    F(avahi_record_browser_free)                                                                                       \
    F(avahi_service_name_join)

struct AvahiLibrary {
#define TESSARY_AVAHI_POINTER(name) decltype(&::name) name = nullptr;
    TESSARY_AVAHI_FUNCTIONS(TESSARY_AVAHI_POINTER)
#undef TESSARY_AVAHI_POINTER

    // Opens the library on the first call. False, with the reason in
    // *problem, when it cannot be opened or lacks a function; every handle
    // comes from a client, so nothing else is called then.
    static bool available(QString *problem = nullptr);
};

// The opened library's functions; only after available() said yes.
const AvahiLibrary &avahi();
