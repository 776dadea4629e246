#pragma once

#include "patchoratypes.h"
#include "tessarysettingstab.h"

class GroupController;

// The "Sources" (inputs) and "Views" (outputs) tabs: one row per port with its
// number, its label and, for views, the lock mark. Labels go to the unit on
// Save; Cancel shows the unit's labels again. Long groups get bookmarks.
class LabelSettings : public TessarySettingsTab {
    Q_OBJECT
public:
    LabelSettings(TessaryConnection *connection, Patchora::PortGroup group, QWidget *parent = nullptr);

    void applyChanges() override;
    void revertChanges() override;
    // Rows typed or loaded and not saved, and the lock releases asked for.
    QVariantMap pendingEdits() const override;
    void restorePendingEdits(const QVariantMap &edits) override;

    // The label-set functions of the card's menu.
    void resetLabels();
    void setLabel(Patchora::PortGroup group, int index, const QString &text);
    QString labelText(Patchora::PortGroup group, int index) const;

    Patchora::PortGroup group() const { return m_group; }
    int blockSize() const { return m_blockSize; }
    bool usesBookmarks() const { return m_useBookmarks; }
    // None when the group cannot be changed over this connection or has no ports.
    GroupController *controller() const { return m_controller; }

    // The first of 18, 20, 16 and 12 that divides the port count, else 18.
    static int blockSizeFor(int portCount);

private:
    void buildRows(int portCount);

    Patchora::PortGroup m_group;
    int m_blockSize = 18;
    bool m_useBookmarks = false;
    GroupController *m_controller = nullptr;
};
