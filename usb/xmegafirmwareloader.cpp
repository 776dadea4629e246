/*
 * Keeps the loader hook in an atomic, so one thread may set it while another reads it.
 */
#include "xmegafirmwareloader.h"

#include <atomic>

namespace {
std::atomic<XmegaFirmwareLoadFunction> g_loader{nullptr};
}

void setXmegaFirmwareLoader(XmegaFirmwareLoadFunction load)
{
    g_loader = load;
}

XmegaFirmwareLoadFunction xmegaFirmwareLoader()
{
    return g_loader;
}
