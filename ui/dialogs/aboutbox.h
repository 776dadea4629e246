#pragma once

#include <QDialog>
#include <QPixmap>
#include <QStringList>

// The frameless About window: picture, title, version and copyright notice.
// Any press on it, or its losing the focus, closes it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *window);

    void setPixmap(const QPixmap &pixmap);
    void setTitle(const QString &title);
    void setVersion(const QString &version);
    // The releases of the firmware packages the program carries, shown
    // below its own version; none says that no package is installed.
    void setFirmwareReleases(const QStringList &releases);
    void setYear(const QString &year);

    QString copyrightNotice() const;
    QString firmwareText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateAccessibleText();
    void closeBox();

    QPixmap m_pixmap;
    QString m_title;
    QString m_version;
    QStringList m_firmwareReleases;
    QString m_year;
    bool m_closing = false;
};
