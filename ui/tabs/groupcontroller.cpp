/*
 * Keeps a list of label fields and lock buttons in step with one port group of a connection. A
 * row's position in m_rows is also its port index, and both the signal handlers and the calls to
 * the connection depend on that. Each row remembers the unit's last label beside an edited flag,
 * and the two together decide whether a report may replace the text. Edits and release requests
 * stay in the widgets until apply() sends them; reload() drops the label edits.
 */
#include "groupcontroller.h"

#include "portlockbutton.h"
#include "tessaryconnection.h"

#include <QLineEdit>

using namespace Patchora;

GroupController::GroupController(TessaryConnection *connection, PortGroup group, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_group(group)
    , m_locksShown(group != Input)
{
    connect(connection, &TessaryConnection::labelsChangedSignal, this, &GroupController::onLabelsChanged);
    connect(connection, &TessaryConnection::locksChangedSignal, this, &GroupController::onLocksChanged);
}

QLineEdit *GroupController::edit(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).widgets.edit : nullptr;
}

PortLockButton *GroupController::lockButton(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).widgets.lock : nullptr;
}

void GroupController::addRow(const RowWidgets &row, int index)
{
    // Rows must arrive in port order without gaps, because the index captured by the lambdas below
    // is used later to find the row. The row is also appended before showLock(), which looks it up
    // in m_rows.
    Q_ASSERT(index == m_rows.size());
    Row r;
    r.widgets = row;
    r.unitText = m_connection->label(m_group, index);
    m_rows.append(r);
    row.edit->setText(r.unitText);
    connect(row.edit, &QLineEdit::textEdited, this, [this, index] { onRowEdited(index); });
    if (m_locksShown && row.lock) {
        row.lock->setPortNumber(index + 1);
        connect(row.lock, &PortLockButton::enabledClick, this, [this, index] { onLockClicked(index); });
        showLock(index);
    }
}

void GroupController::onRowEdited(int index)
{
    m_rows[index].edited = true;
}

void GroupController::apply()
{
    LabelChanges labels;
    for (int i = 0; i < m_rows.size(); ++i) {
        const QLineEdit *edit = m_rows.at(i).widgets.edit;
        // A row whose text its validator rejects is skipped by itself; the other rows are still
        // sent.
        if (!edit->hasAcceptableInput())
            continue;
        const QString text = edit->text().trimmed();
        // An emptied row is not sent: a unit's label is never cleared.
        if (!text.isEmpty() && text != m_connection->label(m_group, i))
            labels.push_back({uint32_t(i), text.toUtf8()});
    }
    m_connection->setLabels(m_group, labels);

    if (!m_locksShown)
        return;
    LockChanges locks;
    for (int i = 0; i < m_rows.size(); ++i) {
        const PortLockButton *lock = m_rows.at(i).widgets.lock;
        // Asks the connection again, so a port that has been unlocked since the click gets no
        // release.
        if (lock && lock->isReleaseRequested() && m_connection->lockState(m_group, i) != Unlocked)
            locks.push_back({uint32_t(i), ForceUnlock});
    }
    m_connection->setLocks(m_group, locks);
}

void GroupController::reload()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i].edited = false;
        m_rows[i].unitText = m_connection->label(m_group, i);
        m_rows[i].widgets.edit->setText(m_rows[i].unitText);
    }
}

QString GroupController::defaultText(int index) const
{
    // The solo and audio outputs are named by role, the others by their one-based number: output
    // index 2 becomes "View 3" unless it is one of those two.
    if (m_group == Output) {
        if (index == m_connection->soloOutputIndex())
            return tr("Solo");
        if (index == m_connection->audioOutputIndex())
            return tr("Audio");
        return tr("View %1").arg(index + 1);
    }
    return tr("Input %1").arg(index + 1);
}

void GroupController::resetToDefaults()
{
    for (int i = 0; i < m_rows.size(); ++i)
        setRowText(i, defaultText(i));
}

void GroupController::setRowText(int index, const QString &text)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Marked by hand because setText() does not emit textEdited. Reset labels pass through here
    // too, so they also survive a report from the unit.
    m_rows[index].edited = true;
    m_rows[index].widgets.edit->setText(text);
}

QString GroupController::rowText(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return QString();
    return m_rows.at(index).widgets.edit->text();
}

void GroupController::onLabelsChanged(PortGroup portGroup, ChangeSet portIndexes)
{
    if (portGroup != m_group)
        return;
    for (uint32_t index : portIndexes) {
        if (index >= uint32_t(m_rows.size()))
            continue;
        Row &row = m_rows[int(index)];
        const QString label = m_connection->label(m_group, int(index));
        // What the user typed or loaded stays; the unit's new label shows in
        // rows left alone (or typed back to what the unit had).
        const bool keep = row.edited && row.widgets.edit->text() != row.unitText;
        // Updated only after the comparison above, which needs the old label. Say the unit had
        // "Cam 1" and the user saved "Cam 2": the report of "Cam 2" keeps the text and stores it
        // as unitText. A later "Cam 3" then finds text and unitText equal, and replaces the row.
        row.unitText = label;
        if (keep)
            continue;
        row.edited = false;
        // An equal text is not set again, since setText() would move the cursor and clear the undo
        // history.
        if (row.widgets.edit->text() != label)
            row.widgets.edit->setText(label);
    }
}

void GroupController::onLocksChanged(PortGroup portGroup, ChangeSet portIndexes)
{
    if (portGroup != m_group || !m_locksShown)
        return;
    for (uint32_t index : portIndexes) {
        if (index < uint32_t(m_rows.size()))
            showLock(int(index));
    }
}

// Shows the unit's state afresh, which also cancels a release asked for but not yet applied. Just
// a locked port can be clicked, as releasing is the one action offered.
void GroupController::showLock(int index)
{
    PortLockButton *lock = m_rows.at(index).widgets.lock;
    if (!lock)
        return;
    const bool locked = m_connection->lockState(m_group, index) != Unlocked;
    lock->setReleaseRequested(false);
    lock->setChecked(locked);
    lock->setClickable(locked);
}

void GroupController::onLockClicked(int index)
{
    PortLockButton *lock = lockButton(index);
    // An unchecked button means that the lock was just switched off. It becomes unclickable, so
    // the request stands until showLock() sets the button again.
    if (lock && !lock->isChecked()) {
        lock->setClickable(false);
        lock->setReleaseRequested(true);
    }
    emit controlChanged();
}

bool GroupController::isRowEdited(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return false;
    const Row &row = m_rows.at(index);
    return row.edited && row.widgets.edit->text() != row.unitText;
}

bool GroupController::requestRelease(int index)
{
    PortLockButton *lock = lockButton(index);
    if (!lock || !lock->isMarkShown())
        return false;
    // Must come before onLockClicked(), which takes a button that is still checked as no request.
    lock->setChecked(false);
    onLockClicked(index);
    return true;
}
