/*
 * Turns the change notifications of a state model into one flat list of strings. Each override
 * appends to the same list, so the entries stand in the order in which the calls arrived and a
 * test can compare them with an expected list. Group notifications show the group as its number
 * and the changed indices, but not the new values; a test that needs those reads them from the
 * state.
 */
#pragma once
// A state-model listener that writes every notification it receives as one
// line of text, so tests can compare whole notification sequences.

#include "ipatchorastate.h"

#include <QStringList>

class RecordingListener : public Patchora::IPatchoraChanges {
public:
    QStringList calls;

    // Joins the indices in the set's own iteration order, so {0, 3, 5} becomes "0,3,5" and an
    // empty set becomes an empty string.
    static QString setText(const Patchora::ChangeSet &s)
    {
        QStringList parts;
        for (uint32_t i : s)
            parts << QString::number(i);
        return parts.join(',');
    }

    void presenceChanged() override { calls << "presence"; }
    void ioCountsChanged() override { calls << "ioCounts"; }
    void friendlyNameChanged() override { calls << "name"; }
    void labelsChanged(Patchora::PortGroup g, const Patchora::ChangeSet &s) override
    {
        // The group is written as its enum number: input labels 0, 3 and 5 give "labels 0
        // {0,3,5}".
        calls << QString("labels %1 {%2}").arg(g).arg(setText(s));
    }
    void routesChanged(Patchora::PortGroup g, const Patchora::ChangeSet &s) override
    {
        calls << QString("routes %1 {%2}").arg(g).arg(setText(s));
    }
    void locksChanged(Patchora::PortGroup g, const Patchora::ChangeSet &s) override
    {
        calls << QString("locks %1 {%2}").arg(g).arg(setText(s));
    }
    void portStatusChanged(Patchora::PortGroup g, const Patchora::ChangeSet &s) override
    {
        calls << QString("status %1 {%2}").arg(g).arg(setText(s));
    }
    void serialDirectionsChanged(const Patchora::ChangeSet &s) override
    {
        // This notification has no group, so the braces follow the word directly.
        calls << QString("directions {%1}").arg(setText(s));
    }
    void mappingsChanged(Patchora::PortGroup g, const Patchora::ChangeSet &s) override
    {
        calls << QString("mappings %1 {%2}").arg(g).arg(setText(s));
    }
    void sessionsChanged(int which) override { calls << QString("sessions %1").arg(which); }
    void layoutChanged() override { calls << "layout"; }
    void outputFormatChanged() override { calls << "outputFormat"; }
    void soloChanged() override { calls << "solo"; }
    void widescreenSDChanged() override { calls << "widescreen"; }
    void displayBorderChanged() override { calls << "border"; }
    void displayLabelsChanged() override { calls << "displayLabels"; }
    void displayAudioMetersChanged() override { calls << "audioMeters"; }
    void displaySdiTallyChanged() override { calls << "tally"; }
};
