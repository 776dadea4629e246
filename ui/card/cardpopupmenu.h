#pragma once

#include <QMenu>

class QActionGroup;
class QSignalMapper;

// The white pop-up menu of a card (the footer's settings menu, the "Jump to"
// menu): each entry carries an integer tag, reported when it is chosen.
class CardPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit CardPopupMenu(QWidget *parent = nullptr);

    QAction *addTaggedAction(const QString &text, int tag, bool checkable = false);
    // Checks the entry with this tag (the others of the group are unchecked).
    void checkAction(int tag);
    QAction *actionForTag(int tag) const;

signals:
    void menuOptionPressed(int tag);

private:
    QSignalMapper *m_mapper;
    QActionGroup *m_group;
};
