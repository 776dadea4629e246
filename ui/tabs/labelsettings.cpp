#include "labelsettings.h"

#include "groupcontroller.h"
#include "labelvalidator.h"
#include "palette.h"
#include "portlockbutton.h"
#include "settingslineedit.h"
#include "styledlabel.h"
#include "tessaryconnection.h"

using namespace Patchora;

namespace {
constexpr int LabelRowHeight = 39;
}

int LabelSettings::blockSizeFor(int portCount)
{
    for (int size : {18, 20, 16, 12}) {
        if (portCount > 0 && portCount % size == 0)
            return size;
    }
    return 18;
}

LabelSettings::LabelSettings(TessaryConnection *connection, PortGroup group, QWidget *parent)
    : TessarySettingsTab(connection, parent)
    , m_group(group)
{
    const int mask = group == Input ? connection->inputLabelAccess() : connection->outputLabelAccess();
    if (!(mask & connection->accessChannel())) {
        addAccessHint(mask, tr("to configure the labels"));
        finish();
        return;
    }
    const int n = connection->portCount(group);
    m_blockSize = blockSizeFor(n);
    m_useBookmarks = m_blockSize < n;
    addFixedHeader(group == Input ? tr("Source Labels") : tr("View Labels"), QString(), m_useBookmarks);
    buildRows(n);
    finish();
}

void LabelSettings::buildRows(int n)
{
    if (n == 0)
        return;
    m_controller = new GroupController(connection(), m_group, this);
    beginGroupedRows();
    for (int i = 0; i < n; ++i) {
        if (m_useBookmarks && i % m_blockSize == 0) {
            endGroupedRows();
            addBookmark(tr("%1 - %2").arg(i + 1).arg(i + m_blockSize));
            beginGroupedRows();
        }
        auto *row = new QWidget;
        row->setFixedSize(RowWidth, LabelRowHeight);
        auto *number = new StyledLabel(QString::number(i + 1), Regular12, Palette::Grey71, row);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setGeometry(0, 7, 52, number->sizeHint().height());
        auto *edit = new SettingsLineEdit(row);
        edit->setGeometry(92, 3, 498, edit->height());
        edit->setValidator(new LabelValidator(edit));
        edit->setStatusIconEnabled(false);
        // A label cannot be emptied: an emptied row turns Save off and is marked.
        edit->setAlertWhenUnacceptable(true);
        edit->setAccessibleName(m_group == Input ? tr("Label of input %1").arg(i + 1)
                                                 : tr("Label of view %1").arg(i + 1));
        number->setBuddy(edit);
        registerLineEdit(edit);
        GroupController::RowWidgets widgets{edit, nullptr};
        if (m_controller->locksShown()) {
            widgets.lock = new PortLockButton(row);
            widgets.lock->move(565, 9);
            // The text stops before the lock mark at the edit's right end.
            edit->setTextMargins(0, 0, 92 + 498 - 565 + 4, 0);
        }
        addCustomRow(row);
        m_controller->addRow(widgets, i);
    }
    endGroupedRows();
    connect(m_controller, &GroupController::controlChanged, this, &SettingsTab::onAnyControlChanged);
}

void LabelSettings::applyChanges()
{
    if (m_controller)
        m_controller->apply();
}

void LabelSettings::revertChanges()
{
    if (m_controller)
        m_controller->reload();
    setStatus(Unchanged);
}

void LabelSettings::resetLabels()
{
    if (m_controller)
        m_controller->resetToDefaults();
    setStatus(Changed);
}

void LabelSettings::setLabel(PortGroup group, int index, const QString &text)
{
    if (group != m_group)
        return;
    setStatus(Changed);
    if (m_controller)
        m_controller->setRowText(index, text.trimmed());
}

QString LabelSettings::labelText(PortGroup group, int index) const
{
    if (group != m_group || !m_controller)
        return QString();
    return m_controller->rowText(index).trimmed();
}

QVariantMap LabelSettings::pendingEdits() const
{
    QVariantMap edits;
    if (!m_controller)
        return edits;
    for (int i = 0; i < m_controller->rowCount(); ++i) {
        if (m_controller->isRowEdited(i))
            edits.insert(QStringLiteral("label/%1").arg(i), m_controller->rowText(i));
        const PortLockButton *lock = m_controller->lockButton(i);
        if (lock && lock->isReleaseRequested())
            edits.insert(QStringLiteral("release/%1").arg(i), true);
    }
    return edits;
}

void LabelSettings::restorePendingEdits(const QVariantMap &edits)
{
    if (!m_controller || edits.isEmpty())
        return;
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        const QStringList key = it.key().split(QLatin1Char('/'));
        const int index = key.value(1).toInt();
        if (key.value(0) == QLatin1String("label"))
            m_controller->setRowText(index, it.value().toString());
        else if (key.value(0) == QLatin1String("release"))
            m_controller->requestRelease(index); // only while the port is still locked
    }
    setStatus(Changed);
}
