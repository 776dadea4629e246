/*
 * Builds the widgets of all modes once in one panel, then switches between them by showing and
 * hiding. The owner picks the texts with setTitleAndMessage() or setSingleMessage() and the
 * controls with one of the show functions; the two choices touch separate widgets, so their order
 * is free. Both are needed before the dialog is shown, as the constructor hides only the busy
 * button. Clicks are passed on as signals and close nothing here.
 */
#include "commondialog.h"

#include "busybutton.h"
#include "cardpushbutton.h"
#include "palette.h"
#include "styledlabel.h"

#include <QProgressBar>

using namespace Palette;

namespace {

// The message's room; the buttons cover its foot, so three lines of text show
// above them. A longer message makes the panel taller.
constexpr int MessageHeight = 64;
// The message starts at y 62 and the buttons at y 116, which leaves 116 - 62 = 54 pixels of text
// in sight.
constexpr int MessageLines = 54;

// At x 20 and 440 wide, a label keeps 20 pixels free on both sides of the 480 pixel panel.
StyledLabel *makeLabel(QWidget *panel, int style, const QColor &colour, Qt::Alignment alignment, int height, int y)
{
    auto *label = new StyledLabel(style, colour, panel);
    label->setAlignment(alignment);
    label->setFixedSize(440, height);
    label->move(20, y);
    return label;
}

} // namespace

CommonDialog::CommonDialog(QWidget *parent) : AdminUtilityDialog(parent)
{
    QFrame *panel = frame();
    panel->setFixedSize(480, 180);

    m_title = makeLabel(panel, Regular15, Grey26, Qt::AlignTop | Qt::AlignHCenter, 33, 35);
    m_message = makeLabel(panel, Regular13, Grey94, Qt::AlignTop | Qt::AlignHCenter, MessageHeight, 62);
    m_message->setWordWrap(true);
    m_singleLine = makeLabel(panel, Regular15, Grey26, Qt::AlignCenter, 53, 62);
    m_percent = makeLabel(panel, Regular13, Grey94, Qt::AlignCenter, 33, 124);

    m_no = new CardPushButton(tr("Cancel"), panel);
    connect(m_no, &QPushButton::clicked, this, &CommonDialog::noClicked);
    m_yes = new CardPushButton(tr("Accept"), panel);
    connect(m_yes, &QPushButton::clicked, this, &CommonDialog::yesClicked);
    m_close = new CardPushButton(tr("Close"), panel);
    connect(m_close, &QPushButton::clicked, this, &CommonDialog::closeClicked);

    m_progress = new QProgressBar(panel);
    m_progress->setFixedSize(360, 3);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1 } QProgressBar::chunk { "
                                             "background-color: %2; }")
                                  .arg(hexString(Grey241), hexString(Orange)));

    m_busy = new BusyButton(panel);
    // Pressing it closes the dialog, as its close button would.
    m_busy->setAccessibleName(tr("Close"));
    m_busy->setFocusPolicy(Qt::StrongFocus);
    m_busy->setBusy(false);
    m_busy->hide();
    connect(m_busy, &BusyButton::clicked, this, &CommonDialog::closeClicked);

    // Moves nearly every widget made above, so it has to come after them all.
    placeBelowMessage(0);
}

// Every position is the basic one plus `extra`, never relative to the last call, so repeated calls
// don't add up. The panel gets its size before layoutOverlay() centres it.
void CommonDialog::placeBelowMessage(int extra)
{
    frame()->setFixedSize(480, 180 + extra);
    m_message->setFixedHeight(MessageHeight + extra);
    m_percent->move(20, 124 + extra);
    m_no->move(116, 116 + extra);
    m_yes->move(250, 116 + extra);
    m_close->move(183, 116 + extra);
    m_progress->move(60, 114 + extra);
    m_busy->move((480 - m_busy->width()) / 2, 125 + extra);
    layoutOverlay();
}

void CommonDialog::setTitleAndMessage(const QString &title, const QString &message)
{
    m_title->setText(title);
    m_message->setText(message);
    m_title->show();
    m_message->show();
    m_singleLine->hide();
    // Measured in the font it will show in, style sheets included.
    m_message->ensurePolished();
    // Wraps at the label's own width and alignment; the height of 10000 is just ample room for
    // measuring.
    const QRect used = m_message->fontMetrics().boundingRect(QRect(0, 0, m_message->width(), 10000),
                                                             int(m_message->alignment()) | Qt::TextWordWrap, message);
    // Text 80 high gives 80 - 54 = 26 extra: the buttons move to 142, just where the text ends (62
    // + 80). Text of up to 54 keeps the basic layout.
    placeBelowMessage(qMax(0, used.height() - MessageLines));
}

void CommonDialog::setSingleMessage(const QString &text)
{
    m_title->hide();
    m_message->hide();
    m_singleLine->setText(text);
    m_singleLine->show();
    // Undoes the extra height an earlier long message may have left.
    placeBelowMessage(0);
}

// Like the other modes, sets the visibility of every control, so modes can follow one another in
// any order.
void CommonDialog::showYesNo(const QString &noText, const QString &yesText)
{
    m_no->setText(noText);
    m_yes->setText(yesText);
    m_no->show();
    m_yes->show();
    m_close->hide();
    m_progress->hide();
    m_percent->hide();
    m_busy->setBusy(false);
    m_busy->hide();
}

void CommonDialog::showClose(const QString &text)
{
    m_close->setText(text);
    m_close->show();
    m_no->hide();
    m_yes->hide();
    m_progress->hide();
    m_percent->hide();
    m_busy->setBusy(false);
    m_busy->hide();
}

// Bar and percentage appear as setProgress() last left them.
void CommonDialog::showProgress()
{
    m_progress->show();
    m_percent->show();
    m_no->hide();
    m_yes->hide();
    m_close->hide();
    m_busy->setBusy(false);
    m_busy->hide();
}

void CommonDialog::showBusy()
{
    m_no->hide();
    m_yes->hide();
    m_close->hide();
    m_progress->hide();
    m_percent->hide();
    m_busy->show();
    m_busy->setBusy(true);
}

void CommonDialog::setProgress(int percent)
{
    if (percent < 0) {
        if (!m_indeterminate) {
            m_indeterminate = true;
            // A range of 0 to 0 makes QProgressBar show a running indicator; the test above keeps
            // repeated calls from setting it again.
            m_progress->setRange(0, 0);
            m_percent->setText(QStringLiteral("..."));
        }
        return;
    }
    if (m_indeterminate) {
        m_indeterminate = false;
        // The range has to be back at 0 to 100 before the value below counts as a percentage.
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
    }
    m_percent->setText(QStringLiteral("%1%").arg(percent));
    m_progress->setValue(percent);
}
