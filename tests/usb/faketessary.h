#pragma once
// A device API object that only remembers its unit: the notifier's product
// of choice in tests, where the real register mapping is not the subject.

#include "nulltessary.h"

#include <atomic>

class FakeTessary : public NullTessary {
public:
    static std::atomic<int> alive;

    FakeTessary(XmegaUSBDevice *unit, uint16_t product) : NullTessary(unit, product) { ++alive; }
    static ITessary *create(XmegaUSBDevice *unit, uint16_t product) { return new FakeTessary(unit, product); }

private:
    ~FakeTessary() override { --alive; }
};

inline std::atomic<int> FakeTessary::alive{0};
