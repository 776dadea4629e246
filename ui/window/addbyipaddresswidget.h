#pragma once

#include "mainwindowdialogwidget.h"

class BusyButton;
class MainWindowDialogLineEdit;
class QStackedWidget;
class StyledLabel;
class QTimer;

// The "Find a Tessary" dialog's content: the address field, the busy wait
// while the address is asked, and the sentence when the search ends empty.
class AddByIpAddressWidget : public MainWindowDialogWidget {
    Q_OBJECT
public:
    enum State : int {
        Entry = 0,
        Searching = 1,
        NotFound = 2,
        Found = 3,
        // The text is no address a unit can have (no usable IPv4 address).
        BadAddress = 4,
        // Something answered at the address, but no family takes it.
        NotRecognised = 5,
        // The query cannot be sent there: this computer has no route to it.
        Unreachable = 6,
    };

    explicit AddByIpAddressWidget(QWidget *parent = nullptr);

    void setState(State state);
    State state() const { return m_state; }
    QString ipAddressText() const;
    bool isAddressAcceptable() const;

    MainWindowDialogLineEdit *lineEdit() const { return m_lineEdit; }
    BusyButton *busyButton() const { return m_busyButton; }
    QStackedWidget *pages() const { return m_pages; }
    StyledLabel *searchingLabel() const { return m_searchingLabel; }
    StyledLabel *messageLabel() const { return m_messageLabel; }
    // How long the searching page waits for a reply before it says that
    // nothing has answered yet (it goes on asking).
    void setStillLookingDelay(int ms) { m_stillLookingMs = ms; }
    // Four dotted numbers, acceptable or not: Add then says what is wrong with them.
    bool looksComplete() const;

    void prepareToShow() override;

signals:
    void addDevice();

public slots:
    void busyWaitCancelled();
    void checkAddressValid();

protected:
    void addContent(QVBoxLayout *layout) override;
    void addAction() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMessage(const QString &text);
    void onStillLooking();

    QStackedWidget *m_pages = nullptr;
    StyledLabel *m_addressLabel = nullptr;
    MainWindowDialogLineEdit *m_lineEdit = nullptr;
    BusyButton *m_busyButton = nullptr;
    StyledLabel *m_searchingLabel = nullptr;
    StyledLabel *m_messageLabel = nullptr;
    State m_state = Entry;
    QTimer *m_stillLooking = nullptr;
    int m_stillLookingMs = 10000;
};
