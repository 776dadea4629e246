#pragma once

#include "statuspage.h"

class BusyButton;
class CardPushButton;
class QLabel;

// The page a card shows while its unit's connection is not up: the busy
// animation, a message ("Connecting..." unless told otherwise) and Cancel.
class ConnectingStatusPage : public StatusPage {
    Q_OBJECT
public:
    explicit ConnectingStatusPage(QWidget *parent = nullptr);

    void setMessage(const QString &text);

    BusyButton *busyButton() const { return m_busy; }
    QLabel *messageLabel() const { return m_message; }
    CardPushButton *cancelButton() const { return m_cancel; }

signals:
    void connectionCancelled();

private:
    BusyButton *m_busy;
    QLabel *m_message;
    CardPushButton *m_cancel;
};
