/*
 * Shows a busy animation, a message and a Cancel button, centred on the page. A click on either
 * the animation or Cancel emits connectionCancelled; the page itself stops nothing and leaves that
 * to the receiver.
 */
#include "connectingstatuspage.h"

#include "busybutton.h"
#include "cardpushbutton.h"
#include "palette.h"
#include "styledlabel.h"
#include "tighthboxlayout.h"
#include "tightvboxlayout.h"

ConnectingStatusPage::ConnectingStatusPage(QWidget *parent)
    : StatusPage(parent)
    , m_busy(new BusyButton(this))
    , m_message(new StyledLabel(Regular13, Palette::Grey71, this))
    , m_cancel(new CardPushButton(tr("Cancel"), this))
{
    m_busy->setBusy(true);
    m_busy->setAccessibleName(tr("Cancel connecting"));
    connect(m_busy, &QAbstractButton::clicked, this, &ConnectingStatusPage::connectionCancelled);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    connect(m_cancel, &QAbstractButton::clicked, this, &ConnectingStatusPage::connectionCancelled);

    auto *layout = new TightVBoxLayout(this);
    // Equal stretches above and below, and at both ends of each row, keep the group in the middle.
    layout->addStretch();
    auto *busyRow = new TightHBoxLayout;
    busyRow->addStretch();
    busyRow->addWidget(m_busy);
    busyRow->addSpacing(20);
    busyRow->addWidget(m_message);
    busyRow->addStretch();
    // The row was made without a parent; adding it hands it to the page's layout.
    layout->addLayout(busyRow);
    layout->addSpacing(20);
    auto *cancelRow = new TightHBoxLayout;
    cancelRow->addStretch();
    cancelRow->addWidget(m_cancel);
    cancelRow->addStretch();
    layout->addLayout(cancelRow);
    layout->addStretch();
    // An empty text selects the default message, so the label is filled from the start.
    setMessage(QString());
}

void ConnectingStatusPage::setMessage(const QString &text)
{
    m_message->setText(text.isEmpty() ? tr("Connecting...") : text);
    // Lets a screen reader on the Cancel button tell what is being waited for.
    m_cancel->setAccessibleDescription(m_message->text());
}
