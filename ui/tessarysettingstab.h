#pragma once

#include "settingstab.h"

class TessaryConnection;

// The common base of the Tessary card's tabs: the connection they read and
// change, and Save (applyChanges) and Cancel (revertChanges).
class TessarySettingsTab : public SettingsTab
{
    Q_OBJECT
public:
    explicit TessarySettingsTab(TessaryConnection *connection, QWidget *parent = nullptr);

    virtual void applyChanges() {}
    virtual void revertChanges() {}

    // The row that says where a setting can be changed, when not over this connection.
    void addAccessHint(int mask, const QString &suffix);

    TessaryConnection *connection() const { return m_connection; }

private:
    TessaryConnection *m_connection;
};
