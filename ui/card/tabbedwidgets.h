/*
 * Ties a row of exclusive buttons to a stack of pages through one current index. Clicks arrive at
 * onButtonClicked and calls at setCurrentTab; both end in showPage, which stores the index and
 * switches the stack.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QStackedWidget;
class TabButton;

// A row of tab buttons over a stack of pages, one page shown at a time.
class TabbedWidgets : public QWidget {
    Q_OBJECT
public:
    explicit TabbedWidgets(const QColor &accent, QWidget *parent = nullptr);

    int addPage(QWidget *page, const QString &title);
    void setCurrentTab(int index);
    int currentIndex() const { return m_currentIndex; }
    int count() const;
    QWidget *page(int index) const;
    TabButton *tabButton(int index) const;
    QStackedWidget *pageStack() const { return m_stack; }
    QColor accentColour() const { return m_accent; }

public slots:
    virtual void onButtonClicked(int index);

protected:
    void showPage(int index);

    QColor m_accent;
    // Zero even before there is a page, so the first one added becomes the current one.
    int m_currentIndex = 0;
    QHBoxLayout *m_tabRow;
    QButtonGroup *m_buttons;
    QStackedWidget *m_stack;
};
