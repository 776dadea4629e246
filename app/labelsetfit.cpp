/*
 * Sorts label records into those a unit can take and a count of the rest, then words that count
 * for the user. The result of fit is handed to leftOutSentence, which relies on both leftOut and
 * unlabelledGroup.
 */
#include "labelsetfit.h"

#include <QCoreApplication>

namespace LabelSetFitting {

LabelSetFit fit(const QList<LabelSetRecord> &records, int inputPorts, int outputPorts)
{
    LabelSetFit result;
    for (const LabelSetRecord &r : records) {
        // A label of blanks alone counts as empty here.
        if (r.label.trimmed().isEmpty())
            continue;
        const int ports = r.group == Patchora::Input ? inputPorts : outputPorts;
        if (ports > 0 && r.number >= 1 && r.number <= ports) {
            result.fitting.append(r);
            continue;
        }
        ++result.leftOut;
        // With 4 inputs and 0 outputs, Input 5 only raises the count, while Output 1 raises it and
        // sets this flag too.
        if (ports == 0)
            result.unlabelledGroup = true;
    }
    return result;
}

QString leftOutSentence(const LabelSetFit &fit, const QString &modelName)
{
    if (fit.leftOut == 0)
        return QString();
    // One flagged record selects the wider wording for the whole count, since the port may exist
    // but take no labels here.
    if (fit.unlabelledGroup) {
        return fit.leftOut == 1
                   ? QCoreApplication::translate("LabelSetFit",
                                                 "1 label for a port this %1 does not have or does not label here "
                                                 "was left out.")
                         .arg(modelName)
                   : QCoreApplication::translate("LabelSetFit",
                                                 "%1 labels for ports this %2 does not have or does not label here "
                                                 "were left out.")
                         .arg(fit.leftOut)
                         .arg(modelName);
    }
    return fit.leftOut == 1
               ? QCoreApplication::translate("LabelSetFit", "1 label for a port this %1 does not have was left out.")
                     .arg(modelName)
               : QCoreApplication::translate("LabelSetFit", "%1 labels for ports this %2 does not have were left out.")
                     .arg(fit.leftOut)
                     .arg(modelName);
}

} // namespace LabelSetFitting
