/*
 * Lays out an ended dry run as a two-level tree, a row per unit with its lines below it, and
 * offers Apply when at least one unit would change. The run is read only while the dialog is
 * built; afterwards the tree holds the texts, and text() reads them back from there. Nothing is
 * sent here: accepting only closes the dialog with that result.
 */
#include "settingsreview.h"

#include "unitjob.h"
#include "unitrun.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

SettingsReview::SettingsReview(const QString &fileName, UnitRun *dryRun, QWidget *parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_tree(new QTreeWidget(this))
{
    setWindowTitle(tr("Apply Settings: Review"));
    setObjectName(QStringLiteral("SettingsReview"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Unit"), tr("What changes")});
    m_tree->setAccessibleName(tr("Changes by unit"));
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 260);
    int units = 0;
    int changes = 0;
    for (UnitJob *job : dryRun->jobs()) {
        auto *row = new QTreeWidgetItem(m_tree);
        row->setText(0,
                     job->address().isEmpty() ? job->unitName() : tr("%1 (%2)").arg(job->unitName(), job->address()));
        row->setText(1, job->state() == UnitJob::Failed ? tr("Failed: %1").arg(job->detail()) : job->detail());
        if (auto *apply = qobject_cast<ApplySettingsJob *>(job)) {
            // Only Done counts: a dry run ends Unchanged when nothing would change and Failed when
            // the unit could not be read, though both still get a row. Two units with 3 and 1
            // changes add up to 4 settings on 2 units.
            if (job->state() == UnitJob::Done) {
                ++units;
                changes += apply->changeCount();
            }
            // The lines go in the second column, where text() looks for them.
            for (const QString &line : apply->lines())
                new QTreeWidgetItem(row, {QString(), line});
        }
        row->setExpanded(true);
    }
    m_summary->setWordWrap(true);
    m_summary->setText(units == 0 ? tr("\"%1\" changes nothing on the selected units.").arg(fileName)
                                  : tr("\"%1\" changes %2 settings on %3 of %4 units. Nothing has been sent yet.")
                                        .arg(fileName)
                                        .arg(changes)
                                        .arg(units)
                                        .arg(dryRun->jobs().size()));
    auto *buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(tr("Apply"), QDialogButtonBox::AcceptRole);
    m_apply->setEnabled(units > 0);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // Return presses Cancel when there is nothing to apply.
    cancel->setDefault(units == 0);
    m_apply->setDefault(units > 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);
    resize(720, 440);
    m_tree->setFocus();
}

// Walks two levels, as deep as the constructor builds, and indents the lines of a unit by two
// spaces.
QString SettingsReview::text() const
{
    QStringList lines;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_tree->topLevelItem(i);
        lines << row->text(0) + QStringLiteral(": ") + row->text(1);
        for (int j = 0; j < row->childCount(); ++j)
            lines << QStringLiteral("  ") + row->child(j)->text(1);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
