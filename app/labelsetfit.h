#pragma once
// Which labels of a label set a unit can take: those for ports it has, in the
// groups it labels over the connection in hand. Label sets move between the
// two models, so the rest is left out and counted, never a reason to refuse.

#include "labelsetfile.h"

#include <QList>
#include <QString>

struct LabelSetFit {
    QList<LabelSetRecord> fitting;
    int leftOut = 0;              // records for ports the unit lacks or does not label here
    bool unlabelledGroup = false; // some of them name a group with no labels here
};

namespace LabelSetFitting {

// `inputPorts` and `outputPorts` are the ports that take labels here, 0 for a
// group without labels on this connection. Records with empty labels are
// neither taken nor counted (a label is never cleared).
LabelSetFit fit(const QList<LabelSetRecord> &records, int inputPorts, int outputPorts);

// One sentence for what was left out ("18 labels for ports this Tessary 4 does
// not have were left out."), empty when nothing was.
QString leftOutSentence(const LabelSetFit &fit, const QString &modelName);

} // namespace LabelSetFitting
