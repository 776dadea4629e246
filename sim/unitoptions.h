#pragma once
// What the command line of tessary-unit-sim says about each emulated unit:
// identity, where it listens, its starting state and the faults it injects.

#include "patchoratypes.h"
#include "tessaryproducts.h"

#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Sim {

// Each fault is off at its default value. Faults apply to the first
// `faultyConnections` connections of a unit, or to every one when it is 0.
struct UnitFaults {
    int closeAfterPreludeBytes = -1;                         // close the link after this many prelude bytes
    int noAckAfterBlocks = -1;                               // answer this many blocks, then ignore the rest
    int nakEvery = 0;                                        // refuse every Nth block with "NAK"
    int answerDelayMs = 0;                                   // delay each answer by this long
    int preludePieceBytes = 0;                               // send the prelude in pieces of this size
    int protocolMajor = int(Patchora::ProtocolMajorVersion); // the major version the preamble reports
    int longLineBytes = 0;                                   // put a line this long into the prelude
    int dropAtBlock = 0;                                     // close the link when this block (1-based) arrives
    int doubleAnswers = 0;                                   // answer the first N blocks twice, in one segment
    int faultyConnections = 0;
};

struct UnitOptions {
    int inputs = 16; // 16 or 4: which model
    QHostAddress address;
    quint16 port = 9990; // 0 picks a free port
    QByteArray name;
    QByteArray uniqueId;
    QVector<QByteArray> inputLabels; // by index; empty entries keep the default
    QVector<QByteArray> outputLabels;
    Patchora::Configuration config;
    QString stateFile;
    UnitFaults faults;
    // Keys of per-unit services added beside the control port (e.g. service
    // registration); collected here for them and otherwise ignored.
    QMap<QString, QString> serviceKeys;

    int32_t modelId() const;
};

struct SimOptions {
    QVector<UnitOptions> units;
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Keys that a per-unit service understands; registered before parsing so that
// they are accepted in "--unit" and as global options ("--KEY VALUE", or just
// "--KEY" when it takes no value, which reads as "true"), and collected in serviceKeys.
void registerServiceKey(const QString &key, bool takesValue = true);

// "true", "on", "yes", "1" and "false", "off", "no", "0", in any case.
bool parseBool(const QString &text, bool &out);

// Parses one "--unit" value: comma-separated key=value pairs, values may be
// quoted with double quotes. `defaults` carries the global options.
bool parseUnitSpec(const QString &spec, const UnitOptions &defaults, UnitOptions &out, QString *error);

// Parses the whole command line (without the program name).
bool parseCommandLine(const QStringList &args, SimOptions &out, QString *error);

QString usageText();

} // namespace Sim
