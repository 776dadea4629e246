#pragma once

#include <QWidget>

class QLabel;

// A section header of a settings form, or the fixed header above one: a title
// and, optionally, an icon.
class CardSection : public QWidget {
    Q_OBJECT
public:
    CardSection(const QString &title, int height, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QString title() const;

private:
    QLabel *m_title;
};
