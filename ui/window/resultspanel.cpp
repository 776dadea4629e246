/*
 * Shows a run over several units as a table with a summary line and the Cancel, Copy and Close
 * buttons. setRun() takes the run over, makes a row per job and then follows the run's signals: a
 * changed job redraws its row and the summary, the end of the run the summary alone. Row i is job
 * i throughout; updates and copying both rest on that, so rows must not be sorted or removed.
 * Close stays locked until the run has ended.
 */
#include "resultspanel.h"

#include "fontstyle.h"
#include "palette.h"
#include "styledlabel.h"
#include "tighthboxlayout.h"
#include "unitrun.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Palette;

ResultsPanel::ResultsPanel(QWidget *parent)
    : QFrame(parent)
    , m_summary(new StyledLabel(Semibold12, Grey241, this))
    , m_rows(new QTreeWidget(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
    , m_copy(new QPushButton(tr("Copy"), this))
    , m_close(new QPushButton(tr("Close"), this))
{
    setObjectName(QStringLiteral("ResultsPanel"));
    setAccessibleName(tr("Results"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Grey26);
    setPalette(p);
    // A child widget does not fill its own background by default, so the Window colour set above
    // would not show without this.
    setAutoFillBackground(true);

    m_summary->setTextFormat(Qt::PlainText);
    m_rows->setColumnCount(ColumnCount);
    m_rows->setHeaderLabels({tr("Unit"), tr("Address"), tr("State"), tr("Details")});
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setAllColumnsShowFocus(true);
    m_rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_rows->setAccessibleName(tr("Results by unit"));
    m_rows->setFont(fontForStyle(Regular13));
    m_rows->header()->setFont(fontForStyle(Semibold12));
    m_rows->header()->setStretchLastSection(true);
    m_rows->setColumnWidth(UnitColumn, 160);
    m_rows->setColumnWidth(AddressColumn, 110);
    m_rows->setColumnWidth(StateColumn, 110);
    m_rows->setWordWrap(false);
    m_rows->setTextElideMode(Qt::ElideRight);
    // Key presses go to the focused tree, not to the panel, so the copy shortcut has to be caught
    // through eventFilter().
    m_rows->installEventFilter(this);
    m_rows->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; color: %2; border: none; "
                                         "selection-background-color: %3; selection-color: white; }"
                                         "QHeaderView::section { background: %4; color: %5; border: none; "
                                         "padding: 3px 8px; }")
                              .arg(hexString(Grey23), hexString(Grey208), rgbaString(Orange, 150), hexString(Grey40),
                                   hexString(Grey241)));

    const QString buttonStyle =
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 4px; "
                       "padding: 3px 14px; }"
                       "QPushButton:focus { border: 1px solid %4; }"
                       "QPushButton:disabled { color: %5; }")
            .arg(hexString(Grey241), hexString(Grey40), hexString(Grey58), hexString(Orange), hexString(Grey146));
    for (QPushButton *button : {m_cancel, m_copy, m_close}) {
        button->setStyleSheet(buttonStyle);
        button->setFont(fontForStyle(Regular13));
        // In a dialog push buttons are auto-default, and Return pressed in the rows could then
        // trigger one of them.
        button->setAutoDefault(false);
    }
    m_copy->setAccessibleName(tr("Copy the results"));
    m_close->setAccessibleName(tr("Close the results"));
    m_cancel->setAccessibleName(tr("Cancel the units not started"));
    connect(m_copy, &QPushButton::clicked, this, &ResultsPanel::copyRows);
    connect(m_close, &QPushButton::clicked, this, &ResultsPanel::closePanel);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->cancel();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 8, 30, 8);
    layout->setSpacing(6);
    auto *top = new TightHBoxLayout;
    top->addWidget(m_summary, 1);
    top->addSpacing(10);
    top->addWidget(m_cancel);
    top->addSpacing(6);
    top->addWidget(m_copy);
    top->addSpacing(6);
    top->addWidget(m_close);
    layout->addLayout(top);
    layout->addWidget(m_rows, 1);
    setTabOrder(m_rows, m_cancel);
    setTabOrder(m_cancel, m_copy);
    setTabOrder(m_copy, m_close);
    setMinimumHeight(150);
}

bool ResultsPanel::isRunning() const
{
    return m_run && m_run->isRunning();
}

// Expects a run that is not null. The one shown before is deleted later rather than at once, and
// the rows are filled before the signals are connected, so an update finds its row in place.
void ResultsPanel::setRun(UnitRun *run)
{
    if (m_run && m_run != run)
        m_run->deleteLater();
    m_run = run;
    run->setParent(this);
    m_rows->clear();
    for (UnitJob *job : run->jobs()) {
        auto *item = new QTreeWidgetItem(m_rows);
        item->setText(UnitColumn, job->unitName());
        item->setText(AddressColumn, job->address());
    }
    for (int i = 0; i < run->jobs().size(); ++i)
        updateRow(i);
    connect(run, &UnitRun::jobChanged, this, [this](int index) {
        updateRow(index);
        updateSummary();
    });
    connect(run, &UnitRun::ended, this, &ResultsPanel::updateSummary);
    updateSummary();
    // NoUpdate makes the first row current for the keyboard without selecting it; a selection here
    // would make Copy take that one row instead of the whole text.
    if (m_rows->topLevelItemCount() > 0)
        m_rows->setCurrentItem(m_rows->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void ResultsPanel::updateRow(int index)
{
    QTreeWidgetItem *item = m_rows->topLevelItem(index);
    if (!m_run || !item || index >= m_run->jobs().size())
        return;
    const UnitJob *job = m_run->jobs().at(index);
    QString state = UnitJob::stateText(job->state());
    // A progress below 0 means there is none to show: at 40 the cell reads "Working, 40 %", at -1
    // just the state's own text.
    if (job->state() == UnitJob::Working && job->progress() >= 0)
        state = tr("Working, %1 %").arg(job->progress());
    item->setText(StateColumn, state);
    item->setText(DetailColumn, job->detail());
    // The column elides long sentences, so the tooltip carries the whole one.
    item->setToolTip(DetailColumn, job->detail());
    const QColor colour = job->state() == UnitJob::Failed      ? Orange
                          : job->state() == UnitJob::Done      ? Grey241
                          : job->state() == UnitJob::Unchanged ? Grey208
                                                               : Grey146;
    item->setForeground(StateColumn, colour);
}

// States that no job is in are left out. With 5 jobs, 3 done, 1 failed and 1 waiting, the line
// ends in "on 5 units: 3 done, 1 failed, 1 waiting".
void ResultsPanel::updateSummary()
{
    if (!m_run)
        return;
    const int total = m_run->jobs().size();
    QStringList parts;
    const auto add = [&](UnitJob::State state, const QString &text) {
        const int n = m_run->count(state);
        if (n > 0)
            parts << text.arg(n);
    };
    add(UnitJob::Done, tr("%1 done"));
    add(UnitJob::Unchanged, tr("%1 unchanged"));
    add(UnitJob::Failed, tr("%1 failed"));
    add(UnitJob::NotStarted, tr("%1 not started"));
    add(UnitJob::Working, tr("%1 working"));
    add(UnitJob::Waiting, tr("%1 waiting"));
    const QString units = total == 1 ? tr("1 unit") : tr("%1 units").arg(total);
    // One arg() call fills all three places at once, so a "%2" inside the title stays as it is.
    QString text = tr("%1 on %2: %3").arg(m_run->title(), units, parts.join(QStringLiteral(", ")));
    if (m_run->isRunning() && m_run->isCancelled())
        text += QLatin1Char(' ') + tr("(cancelling: the units at work finish first)");
    m_summary->setText(text);
    m_summary->setAccessibleName(text);
    // Cancel works once per run: after it the button stays off while the units at work finish.
    m_cancel->setEnabled(m_run->isRunning() && !m_run->isCancelled());
    m_close->setEnabled(!m_run->isRunning());
}

QString ResultsPanel::copiedText() const
{
    if (!m_run)
        return QString();
    const QList<QTreeWidgetItem *> selected = m_rows->selectedItems();
    if (selected.isEmpty())
        return m_run->text();
    QStringList lines;
    // The run's text is taken to hold one line per job in job order, so the line at a row's index
    // is that row's.
    const QStringList all = m_run->text().split(QLatin1Char('\n'));
    // Going by row index gives the lines in table order, whatever order they were selected in.
    for (int i = 0; i < m_rows->topLevelItemCount(); ++i) {
        if (m_rows->topLevelItem(i)->isSelected() && i < all.size())
            lines << all.at(i);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ResultsPanel::copyRows()
{
    QApplication::clipboard()->setText(copiedText());
}

// A run still going keeps the panel open, also when this slot is called without the button.
void ResultsPanel::closePanel()
{
    if (isRunning())
        return;
    hide();
    emit closed();
}

bool ResultsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rows && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Left to itself the tree would copy only the text of the current cell; returning true
        // keeps the event from it.
        if (key->matches(QKeySequence::Copy)) {
            copyRows();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
