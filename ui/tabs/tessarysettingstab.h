#pragma once

#include "settingstab.h"
#include "visibledevice.h"

#include <QVariantMap>

class TessaryConnection;

// The common base of the tabs of a Tessary card: a settings form that reads
// one unit's connection, writes its edits on Save (applyChanges) and undoes
// them on Cancel (revertChanges).
class TessarySettingsTab : public SettingsTab {
    Q_OBJECT
public:
    explicit TessarySettingsTab(TessaryConnection *connection, QWidget *parent = nullptr);

    virtual void applyChanges() {}
    virtual void revertChanges() {}

    // What the user typed or chose and has not saved yet, so that a page built
    // again after the link was lost can take it over (restorePendingEdits).
    // Read from the widgets only: the connection may already be gone.
    virtual QVariantMap pendingEdits() const { return QVariantMap(); }
    virtual void restorePendingEdits(const QVariantMap &) {}

    // The row that says where a setting that cannot be changed over this
    // connection can be changed; `mask` is the setting's access mask.
    QLabel *addAccessHint(int mask, const QString &suffix);
    static QString accessHintText(int mask, const QString &suffix);

    TessaryConnection *connection() const { return m_connection; }
    // The unit the tab's page shows, reported with settingsSaved.
    void setDevice(VisibleDevice *device) { m_device = device; }
    VisibleDevice *device() const { return m_device; }

signals:
    // Saved edits that change what the gallery shows of the unit (its name).
    void settingsSaved(VisibleDevice *device);

private:
    TessaryConnection *m_connection;
    VisibleDevice *m_device = nullptr;
};
