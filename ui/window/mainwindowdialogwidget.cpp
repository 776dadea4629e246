/*
 * Puts a subclass's content above a close and an accept button. Their clicks reach the virtual
 * addAction() and closeAction() through two slots, so a subclass changes what a button does
 * without touching the connections.
 */
#include "mainwindowdialogwidget.h"

#include "cardpushbutton.h"
#include "tightvboxlayout.h"

MainWindowDialogWidget::MainWindowDialogWidget(QWidget *parent) : QFrame(parent) {}

void MainWindowDialogWidget::build(const QString &addText, const QString &closeText)
{
    auto *layout = new TightVBoxLayout(this);
    layout->addSpacing(24);
    // This is pure virtual, so build() must be called from the subclass and not from this class's
    // constructor.
    addContent(layout);
    layout->addSpacing(30);
    layout->addStretch();
    auto *strip = new QWidget(this);
    strip->setFixedSize(278, 25);
    m_closeButton = new CardPushButton(closeText, strip);
    m_closeButton->setFixedSize(114, 25);
    m_closeButton->move(0, 0);
    m_addButton = new CardPushButton(addText, strip);
    m_addButton->setFixedSize(114, 25);
    // 114 for the close button and a gap of 20 give 134.
    m_addButton->move(134, 0);
    layout->addWidget(strip, 0, Qt::AlignRight);
    layout->addSpacing(12);
    connect(m_addButton, &CardPushButton::clicked, this, &MainWindowDialogWidget::onAddPressed);
    connect(m_closeButton, &CardPushButton::clicked, this, &MainWindowDialogWidget::onClosePressed);
}

void MainWindowDialogWidget::setAddEnabled(bool enabled)
{
    // Before build() there is no button, and the call has no effect.
    if (m_addButton)
        m_addButton->setEnabled(enabled);
}

void MainWindowDialogWidget::onAddPressed()
{
    addAction();
}

void MainWindowDialogWidget::onClosePressed()
{
    closeAction();
}
