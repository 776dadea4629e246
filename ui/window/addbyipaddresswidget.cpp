#include "addbyipaddresswidget.h"

#include "busybutton.h"
#include "cardpushbutton.h"
#include "ipaddressvalidator.h"
#include "mainwindowdialoglineedit.h"
#include "palette.h"
#include "styledlabel.h"
#include "tighthboxlayout.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

AddByIpAddressWidget::AddByIpAddressWidget(QWidget *parent) : MainWindowDialogWidget(parent)
{
    build(tr("Add"), tr("Cancel"));
    m_stillLooking = new QTimer(this);
    m_stillLooking->setSingleShot(true);
    connect(m_stillLooking, &QTimer::timeout, this, &AddByIpAddressWidget::onStillLooking);
    setState(Entry);
}

void AddByIpAddressWidget::addContent(QVBoxLayout *layout)
{
    m_pages = new QStackedWidget(this);
    m_pages->setMinimumSize(390, 33);

    auto *entry = new QWidget(m_pages);
    auto *row = new TightHBoxLayout(entry);
    m_addressLabel = new StyledLabel(tr("IP address:"), Regular13, Palette::Grey71, entry);
    m_addressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_addressLabel->setFixedSize(126, 33);
    m_lineEdit = new MainWindowDialogLineEdit(entry);
    m_lineEdit->setValidator(IpAddressValidator::shared());
    m_lineEdit->setText(QStringLiteral("127.0.0.1"));
    m_lineEdit->setAccessibleName(tr("IP address"));
    m_addressLabel->setBuddy(m_lineEdit);
    row->addWidget(m_addressLabel);
    row->addSpacing(20);
    row->addWidget(m_lineEdit);
    row->addSpacing(30);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &AddByIpAddressWidget::checkAddressValid);
    // The line edit reports Return only for acceptable text; four numbers
    // that are no address reach addAction() through the filter, which says why.
    connect(m_lineEdit, &QLineEdit::returnPressed, this, &AddByIpAddressWidget::addDevice);
    m_lineEdit->installEventFilter(this);

    auto *searching = new QWidget(m_pages);
    auto *searchingLayout = new QVBoxLayout(searching);
    searchingLayout->setContentsMargins(0, 0, 0, 0);
    searchingLayout->setSpacing(0);
    m_busyButton = new BusyButton(searching);
    m_busyButton->setAccessibleName(tr("Stop waiting"));
    m_busyButton->setFocusPolicy(Qt::StrongFocus);
    m_searchingLabel = new StyledLabel(Regular13, Palette::Grey26, searching);
    m_searchingLabel->setAlignment(Qt::AlignCenter);
    m_searchingLabel->setFixedHeight(33);
    searchingLayout->addStretch();
    searchingLayout->addWidget(m_busyButton, 0, Qt::AlignHCenter);
    searchingLayout->addSpacing(10);
    searchingLayout->addWidget(m_searchingLabel);
    searchingLayout->addStretch();
    connect(m_busyButton, &BusyButton::clicked, this, &AddByIpAddressWidget::busyWaitCancelled);

    auto *message = new QWidget(m_pages);
    auto *messageLayout = new QVBoxLayout(message);
    messageLayout->setContentsMargins(20, 0, 20, 0);
    messageLayout->setSpacing(0);
    m_messageLabel = new StyledLabel(Regular13, Palette::Grey26, message);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setMinimumHeight(33);
    m_messageLabel->setWordWrap(true);
    messageLayout->addStretch();
    messageLayout->addWidget(m_messageLabel);
    messageLayout->addStretch();

    m_pages->addWidget(entry);
    m_pages->addWidget(searching);
    m_pages->addWidget(message);
    layout->addWidget(m_pages);
}

QString AddByIpAddressWidget::ipAddressText() const
{
    return m_lineEdit->text();
}

bool AddByIpAddressWidget::isAddressAcceptable() const
{
    return m_lineEdit->hasAcceptableInput();
}

void AddByIpAddressWidget::setState(State state)
{
    switch (state) {
    case Entry:
        m_stillLooking->stop();
        m_busyButton->setBusy(false);
        m_pages->setCurrentIndex(0);
        addButton()->setText(tr("Add"));
        setAddEnabled(isAddressAcceptable() || looksComplete());
        m_lineEdit->setFocus();
        break;
    case Searching:
        m_searchingLabel->setText(tr("Looking for a Tessary at %1 ...").arg(ipAddressText()));
        m_busyButton->setBusy(true);
        m_pages->setCurrentIndex(1);
        setAddEnabled(false);
        m_busyButton->setFocus();
        m_stillLooking->start(m_stillLookingMs);
        break;
    case NotFound:
        showMessage(tr("No Tessary found at %1").arg(ipAddressText()));
        break;
    case BadAddress:
        showMessage(
            tr("%1 is not an address a Tessary can have. Type the unit's own IPv4 address.").arg(ipAddressText()));
        break;
    case NotRecognised:
        showMessage(tr("The device at %1 answered, but it is not a Tessary.").arg(ipAddressText()));
        break;
    case Unreachable:
        showMessage(tr("%1 cannot be reached from this computer. Check the address and the computer's network "
                       "connection.")
                        .arg(ipAddressText()));
        break;
    case Found:
        m_stillLooking->stop();
        m_busyButton->setBusy(false);
        m_state = Found;
        emit closePressed();
        return;
    default:
        return;
    }
    m_state = state;
}

void AddByIpAddressWidget::showMessage(const QString &text)
{
    m_stillLooking->stop();
    m_busyButton->setBusy(false);
    m_messageLabel->setText(text);
    m_pages->setCurrentIndex(2);
    // The way back to the address, beside Cancel.
    addButton()->setText(tr("Change Address"));
    setAddEnabled(true);
    addButton()->setFocus();
}

void AddByIpAddressWidget::onStillLooking()
{
    if (m_state != Searching)
        return;
    // It goes on asking (a unit that is still starting is found when it comes
    // up), but the user learns to check the address.
    m_searchingLabel->setText(tr("No Tessary has answered at %1 yet. Still looking ...").arg(ipAddressText()));
}

bool AddByIpAddressWidget::looksComplete() const
{
    static const QRegularExpression fourNumbers(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    return fourNumbers.match(m_lineEdit->text()).hasMatch();
}

bool AddByIpAddressWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !isAddressAcceptable() && looksComplete()) {
            addAction();
            return true;
        }
    }
    return MainWindowDialogWidget::eventFilter(watched, event);
}

void AddByIpAddressWidget::prepareToShow()
{
    setState(Entry);
    m_lineEdit->selectAll();
}

void AddByIpAddressWidget::addAction()
{
    if (m_pages->currentIndex() == 2) {
        setState(Entry);
        m_lineEdit->selectAll();
        return;
    }
    emit addDevice();
}

void AddByIpAddressWidget::busyWaitCancelled()
{
    setState(Entry);
}

void AddByIpAddressWidget::checkAddressValid()
{
    if (m_pages->currentIndex() == 0)
        setAddEnabled(isAddressAcceptable() || looksComplete());
}
