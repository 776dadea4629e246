#include "productcard.h"

#include "cardheader.h"
#include "tightvboxlayout.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMessageBox>
#include <QStackedWidget>

ProductCard::ProductCard(VisibleDevice *device, QWidget *parent)
    : ProductCardBase(parent)
    , m_header(new CardHeader(device, body()))
    , m_pages(new QStackedWidget(body()))
{
    m_pages->setObjectName(QStringLiteral("productCardBottom"));
    auto *layout = new TightVBoxLayout(body());
    layout->addWidget(m_header);
    layout->addWidget(m_pages, 1);
    connect(m_header, &CardHeader::showEasterEgg, this, &ProductCard::onShowProductEasterEgg);
}

void ProductCard::onShowProductEasterEgg()
{
    showProductEasterEgg();
}

void ProductCard::showProductEasterEgg()
{
    QMessageBox box(this);
    box.setText(tr("No device specific details"));
    box.exec();
}

bool ProductCard::focusNextPrevChild(bool next)
{
    // The window's focus widget, also while the window is not the active one.
    QWidget *current = window()->focusWidget();
    QWidget *candidate = current ? current : this;
    // Walk the focus chain in the wanted direction until a control of the card takes focus.
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            break;
        // Of an exclusive group (the tab row, radio options) only the chosen one
        // is a stop; the arrow keys move along the group.
        auto *button = qobject_cast<QAbstractButton *>(candidate);
        if (button && button->group() && button->group()->exclusive() && button->isCheckable() && !button->isChecked())
            continue;
        if (isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus) && candidate->isVisible()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return ProductCardBase::focusNextPrevChild(next);
}
