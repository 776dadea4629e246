#pragma once
// An emulated unit in the test's own process and network connections to it,
// opened and through their prelude: the ground the tab tests stand on.

#include "networkconnection.h"
#include "simfixture.h"
#include "tessarynetworkconnection.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>

namespace UnitTest {

inline bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

// One unit on a free loopback port, and as many clients of it as a test asks for.
struct Unit {
    std::unique_ptr<Sim::SimUnit> sim;
    QList<int> clientIds;

    explicit Unit(int inputs, const QString &spec = QString())
    {
        sim = SimTest::startUnit(QStringLiteral("127.0.0.1"), inputs, Sim::UnitFaults(), spec);
        QObject::connect(sim.get(), &Sim::SimUnit::clientConnected, [this](int id) { clientIds << id; });
    }

    // A new client, connected and through the prelude; null when it did not get there.
    std::unique_ptr<TessaryNetworkConnection> connect()
    {
        auto c = std::make_unique<TessaryNetworkConnection>(nullptr);
        c->setPort(sim->port());
        c->setAddressText(QStringLiteral("127.0.0.1"));
        if (!waitUntil([&] { return c->isConnected() && c->modelId() != 0; }))
            return nullptr;
        return c;
    }

    Sim::UnitState &state() { return sim->state(); }
    QString label(Patchora::PortGroup group, int index) { return QString::fromUtf8(state().label(group, index)); }
};

// Waits until the unit has acknowledged everything the client sent.
inline bool settled(TessaryNetworkConnection &c)
{
    return waitUntil([&] { return c.networkConnection()->allSent(); });
}

} // namespace UnitTest
