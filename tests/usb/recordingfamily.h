#pragma once
// A family whose device-change handler records the thread it ran on and
// passes the message to the test; everything else is the real family.

#include "devicechangemessage.h"
#include "tessaryfamily.h"

#include <QThread>
#include <functional>

class RecordingFamily : public TessaryFamily {
public:
    std::function<bool(uint32_t event, const CVT::USB::DeviceBroadcast *broadcast)> handler;
    int messages = 0;
    bool allOnGuiThread = true;

    bool handleNativeEvent(void *message) override
    {
        ++messages;
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == thread();
        const auto *m = static_cast<const CVT::USB::DeviceChangeMessage *>(message);
        return handler ? handler(m->event, m->broadcast) : false;
    }
};
