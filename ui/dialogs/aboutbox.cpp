/*
 * Paints a fixed-size box directly from the strings and picture its owner sets, with no child
 * labels. The setters store a value and schedule a repaint; those for title, version and year also
 * rebuild the accessible texts. A press, the loss of focus and the deactivation of the window all
 * lead to closeBox(), which accepts the dialog.
 */
#include "aboutbox.h"

#include "fontstyle.h"
#include "palette.h"
#include "pixmaps.h"

#include <QEvent>
#include <QPainter>
#include <QStringList>

AboutBox::AboutBox(QWidget *window) : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(285, 288);
    QPalette p = palette();
    p.setColor(QPalette::Window, Palette::Grey241);
    setPalette(p);
    setAutoFillBackground(true);
    // Lets the box itself hold the keyboard focus; focusOutEvent() depends on that.
    setFocusPolicy(Qt::StrongFocus);
    updateAccessibleText();
}

void AboutBox::updateAccessibleText()
{
    // The texts are painted: a screen reader hears them from the name and description.
    setAccessibleName(m_title.isEmpty() ? tr("About") : tr("About %1").arg(m_title));
    setAccessibleDescription(QStringList{m_title, tr("Version %1").arg(m_version), copyrightNotice()}.join('\n'));
}

void AboutBox::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

void AboutBox::setTitle(const QString &title)
{
    m_title = title;
    updateAccessibleText();
    update();
}

void AboutBox::setVersion(const QString &version)
{
    m_version = version;
    updateAccessibleText();
    update();
}

void AboutBox::setFirmwareReleases(const QStringList &releases)
{
    m_firmwareReleases = releases;
    update();
}

QString AboutBox::firmwareText() const
{
    // Releases 1.2 and 1.3 read "Firmware packages: release 1.2, 1.3".
    if (m_firmwareReleases.isEmpty())
        return tr("No firmware package installed");
    return tr("Firmware packages: release %1").arg(m_firmwareReleases.join(QStringLiteral(", ")));
}

void AboutBox::setYear(const QString &year)
{
    m_year = year;
    updateAccessibleText();
    update();
}

QString AboutBox::copyrightNotice() const
{
    return tr("Copyright \u00a9 %1 Corvantide Design.\nAll rights reserved.").arg(m_year);
}

void AboutBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int w = width();
    if (!m_pixmap.isNull())
        painter.drawPixmap((w - Pixmaps::logicalSize(m_pixmap).width()) / 2, 52, m_pixmap);
    painter.setPen(Qt::black);
    if (!m_title.isEmpty()) {
        painter.setFont(fontForStyle(Light21));
        painter.drawText(QRect(0, 125, w, 30), Qt::AlignCenter, m_title);
    }
    painter.setFont(fontForStyle(Regular13));
    painter.drawText(QRect(0, 160, w, 20), Qt::AlignCenter, tr("Version %1").arg(m_version));
    painter.setFont(fontForStyle(Regular11));
    painter.drawText(QRect(0, 181, w, 18), Qt::AlignCenter, firmwareText());
    painter.setPen(Palette::Grey181);
    // With w at 285 the line runs from 30 to 254, which leaves 30 pixels free on either side.
    painter.drawLine(30, 205, w - 31, 205);
    painter.setPen(Qt::black);
    painter.setFont(fontForStyle(Regular11));
    painter.drawText(QRect(0, 220, w, 40), Qt::AlignCenter, copyrightNotice());
}

void AboutBox::closeBox()
{
    // Hiding takes the focus away as well; close only once.
    if (m_closing || !isVisible())
        return;
    // accept() can come back into closeBox() through focusOutEvent() or event() before it returns,
    // and the flag makes such a nested call return at once. It is cleared afterwards so that the
    // same box can be shown and closed again.
    m_closing = true;
    accept();
    m_closing = false;
}

void AboutBox::mousePressEvent(QMouseEvent *)
{
    closeBox();
}

void AboutBox::focusOutEvent(QFocusEvent *event)
{
    QDialog::focusOutEvent(event);
    closeBox();
}

bool AboutBox::event(QEvent *event)
{
    // Another window taking the focus closes the box.
    if (event->type() == QEvent::WindowDeactivate)
        closeBox();
    // The base class still gets the event after the box has closed, so QDialog's own handling is
    // kept.
    return QDialog::event(event);
}
