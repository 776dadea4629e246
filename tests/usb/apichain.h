#pragma once
// The process notifier with the real device API objects, as the application
// starts it, for tests that talk to emulated units register by register.

#include "devicechangemessage.h"
#include "firmwareupdater.h"
#include "recordingfamily.h"
#include "tessary16.h"
#include "tessarynotifier.h"
#include "usbfixture.h"

#include <vector>

class ApiChain {
public:
    ApiChain()
    {
        family.handler = [this](uint32_t event, const CVT::USB::DeviceBroadcast *b) {
            return notifier->HandleDeviceChange(event, b);
        };
        notifier->Start(onArrival, this, onRemoval, this, family.nativeWindowHandle());
    }
    ~ApiChain()
    {
        notifier->Release();
        for (CVT::TessaryAPI::ITessary *api : devices)
            api->Release();
    }

    // The device API object of the one unit present, once it arrived.
    CVT::TessaryAPI::ITessary *waitForDevice()
    {
        UsbTest::waitFor([this] { return !devices.empty(); });
        return devices.empty() ? nullptr : devices.back();
    }

    RecordingFamily family;
    CVT::TessaryAPI::ITessaryNotifier *notifier =
        CVT::TessaryAPI::CreateTessaryNotifier(&FirmwareUpdater::createTessaryAPI);
    std::vector<CVT::TessaryAPI::ITessary *> devices; // one reference each

private:
    static void onArrival(CVT::TessaryAPI::ITessary *api, void *self)
    {
        api->AddRef();
        static_cast<ApiChain *>(self)->devices.push_back(api);
    }
    static void onRemoval(CVT::TessaryAPI::ITessary *api, void *self)
    {
        auto &list = static_cast<ApiChain *>(self)->devices;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == api) {
                list.erase(it);
                api->Release();
                return;
            }
        }
    }
};
