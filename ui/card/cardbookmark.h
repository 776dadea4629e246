#pragma once

#include <QWidget>

class QLabel;

// A place in a long settings form that the "Jump to" menu scrolls to.
class CardBookmark : public QWidget {
    Q_OBJECT
public:
    explicit CardBookmark(const QString &title, QWidget *parent = nullptr);

    QString title() const;

private:
    QLabel *m_title;
};
