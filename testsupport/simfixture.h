/*
 * Gives tests a running emulated unit and a check that a client's model of it is right. startUnit
 * folds its arguments into one spec string, parses it over a set of defaults and hands back a
 * started unit; withFault builds a fault set to pass in. A test then connects its client and gives
 * both sides to stateDifference. That comparison does not wait, so traffic still under way must
 * have arrived first. A unit that cannot be set up ends the process, so callers get no error to
 * check.
 */
#pragma once
// An in-process emulated unit on its own loopback address and a free port, and
// the comparison of a client's state model with the unit's own state.

#include "patchorastate.h"
#include "simlog.h"
#include "simunit.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace SimTest {

// A unit's faults with one of them set.
inline Sim::UnitFaults withFault(int Sim::UnitFaults::*fault, int value)
{
    // The fault is named by a pointer to member, so this one helper serves each int field; the
    // others keep their default values.
    Sim::UnitFaults faults;
    faults.*fault = value;
    return faults;
}

inline std::unique_ptr<Sim::SimUnit> startUnit(const QString &address, int inputs = 16,
                                               const Sim::UnitFaults &faults = Sim::UnitFaults(),
                                               const QString &spec = QString())
{
    // The variable's presence is what counts: an empty value or 0 also turns the log on. The
    // setting is made again at each start.
    Sim::setLogEnabled(qEnvironmentVariableIsSet("TESSARY_SIM_LOG"));
    Sim::UnitOptions defaults;
    defaults.faults = faults;
    Sim::UnitOptions options;
    QString error;
    const QString full = QString("model=%1,address=%2,port=0,name=Rack A,id=00aa11bb22cc%3%4")
                             .arg(inputs)
                             .arg(address)
                             .arg(spec.isEmpty() ? "" : ",")
                             .arg(spec);
    if (!Sim::parseUnitSpec(full, defaults, options, &error))
        qFatal("bad unit spec: %s", qPrintable(error));
    auto unit = std::make_unique<Sim::SimUnit>(options);
    if (!unit->start(&error))
        qFatal("unit did not start: %s", qPrintable(error));
    return unit;
}

// Empty when the client's state holds exactly what the unit holds, as seen by
// the client with the given connection id; else the first differences.
inline QString stateDifference(const Patchora::PatchoraState &state, Sim::UnitState &unit, int clientId)
{
    using namespace Patchora;
    QStringList diff;
    const auto check = [&](bool equal, const QString &what) {
        // Eight differences are kept at most, so a client that received nothing yields a short
        // message instead of one per label and route.
        if (!equal && diff.size() < 8)
            diff << what;
    };
    check(state.presence() == Present, "presence");
    check(state.modelId() == unit.modelId(), QString("model %1").arg(state.modelId()));
    check(state.friendlyName() == unit.friendlyName(), "name " + QString::fromUtf8(state.friendlyName()));
    check(state.uniqueId() == unit.uniqueId(), "unique id " + QString::fromUtf8(state.uniqueId()));
    check(state.portCount(Input) == unit.inputCount(), "input count");
    check(state.portCount(Output) == unit.outputCount(), "output count");
    for (int i = 0; i < unit.inputCount(); ++i)
        check(state.label(Input, unsigned(i)) == unit.label(Input, i),
              QString("input label %1: %2").arg(i).arg(QString::fromUtf8(state.label(Input, unsigned(i)))));
    for (int i = 0; i < unit.outputCount(); ++i) {
        check(state.label(Output, unsigned(i)) == unit.label(Output, i),
              QString("output label %1: %2").arg(i).arg(QString::fromUtf8(state.label(Output, unsigned(i)))));
        check(state.route(Output, unsigned(i)) == unit.route(i), QString("route %1").arg(i));
        // Owner 0 means nobody holds the lock. For client 3, owner 0 must show as Unlocked, owner
        // 3 as Owned and owner 5 as Locked.
        const int owner = unit.lockOwner(i);
        const LockState expected = owner == 0 ? Unlocked : owner == clientId ? Owned : Locked;
        check(state.lock(Output, unsigned(i)) == expected, QString("lock %1").arg(i));
    }
    const Configuration &c = unit.configuration();
    check(state.layout() == c.layout && state.outputFormat() == c.outputFormat && state.soloEnabled() == c.soloEnabled
              && state.widescreenSD() == c.widescreenSD && state.displayBorder() == c.displayBorder
              && state.displayLabels() == c.displayLabels && state.displayAudioMeters() == c.displayAudioMeters
              && state.displaySdiTally() == c.displaySdiTally,
          "configuration");
    return diff.join("; ");
}

} // namespace SimTest
