#pragma once

#include <libusb.h>

#include <string>

// The functions of libusb-1.0 this folder calls. The library is opened when
// USB support first starts rather than linked: it brings udev's library with
// it, which the window's first paint does not need.
#define TESSARY_LIBUSB_FUNCTIONS(F)                                                                                    \
    F(libusb_init)                                                                                                     \
    F(libusb_exit)                                                                                                     \
    F(libusb_strerror)                                                                                                 \
    F(libusb_interrupt_event_handler)                                                                                  \
    F(libusb_handle_events_timeout_completed)                                                                          \
    F(libusb_get_bus_number)                                                                                           \
    F(libusb_get_device_address)                                                                                       \
    F(libusb_get_device_list)                                                                                          \
    F(libusb_free_device_list)                                                                                         \
    F(libusb_ref_device)                                                                                               \
    F(libusb_unref_device)                                                                                             \
    F(libusb_get_device_descriptor)                                                                                    \
    F(libusb_hotplug_register_callback)                                                                                \
    F(libusb_hotplug_deregister_callback)                                                                              \
    F(libusb_get_active_config_descriptor)                                                                             \
    F(libusb_get_config_descriptor)                                                                                    \
    F(libusb_free_config_descriptor)                                                                                   \
    F(libusb_open)                                                                                                     \
    F(libusb_close)                                                                                                    \
    F(libusb_get_configuration)                                                                                        \
    F(libusb_set_configuration)                                                                                        \
    F(libusb_set_auto_detach_kernel_driver)                                                                            \
    F(libusb_claim_interface)                                                                                          \
    F(libusb_release_interface)                                                                                        \
    F(libusb_set_interface_alt_setting)                                                                                \
    F(libusb_clear_halt)                                                                                               \
    F(libusb_control_transfer)                                                                                         \
    F(libusb_bulk_transfer)

struct UsbLibrary {
#define TESSARY_LIBUSB_POINTER(name) decltype(&::name) name = nullptr;
    TESSARY_LIBUSB_FUNCTIONS(TESSARY_LIBUSB_POINTER)
#undef TESSARY_LIBUSB_POINTER

    // Opens the library on the first call. False, with the reason in
    // *problem, when it cannot be opened or lacks a function; every device
    // comes from a context, so nothing else is called then.
    static bool available(std::string *problem = nullptr);
};

// The opened library's functions; only after available() said yes.
const UsbLibrary &libusb();
