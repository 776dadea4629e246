#pragma once

#include "patchoratypes.h"

#include <QList>
#include <QObject>
#include <QString>

class PortLockButton;
class QLineEdit;
class TessaryConnection;

// The label rows of one port group of one unit: fills them from the
// connection, follows the unit's own label and lock changes, and writes the
// edited labels and the asked-for lock releases back on apply().
class GroupController : public QObject {
    Q_OBJECT
public:
    // The widgets of one row; `lock` is null when the group shows no locks.
    struct RowWidgets {
        QLineEdit *edit = nullptr;
        PortLockButton *lock = nullptr;
    };

    GroupController(TessaryConnection *connection, Patchora::PortGroup group, QObject *parent = nullptr);

    Patchora::PortGroup group() const { return m_group; }
    // Every group but the inputs shows the views' locks.
    bool locksShown() const { return m_locksShown; }
    int rowCount() const { return m_rows.size(); }
    QLineEdit *edit(int index) const;
    PortLockButton *lockButton(int index) const;

    // Takes row `index` (rows are added in port order) and shows the unit's values in it.
    void addRow(const RowWidgets &row, int index);
    void apply();
    void reload();
    void resetToDefaults();
    // Text the user chose (a loaded label set): kept when the unit's label changes.
    void setRowText(int index, const QString &text);
    QString rowText(int index) const;
    // The user changed the row's text from what the unit has.
    bool isRowEdited(int index) const;
    // As a click on a visible lock mark does; false when the row shows none.
    bool requestRelease(int index);
    // The text a row shows after "Reset Labels".
    QString defaultText(int index) const;

signals:
    void controlChanged();

public slots:
    void onLabelsChanged(Patchora::PortGroup portGroup, Patchora::ChangeSet portIndexes);
    void onLocksChanged(Patchora::PortGroup portGroup, Patchora::ChangeSet portIndexes);
    void onLockClicked(int index);

private:
    struct Row {
        RowWidgets widgets;
        // The user typed, loaded or reset this row: the unit's changes no longer replace its text.
        bool edited = false;
        // The unit's label as last shown in the row.
        QString unitText;
    };

    void showLock(int index);
    void onRowEdited(int index);

    TessaryConnection *m_connection;
    Patchora::PortGroup m_group;
    bool m_locksShown;
    QList<Row> m_rows;
};
