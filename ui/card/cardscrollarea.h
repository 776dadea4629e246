#pragma once

#include <QScrollArea>

class QScrollBar;

// The scrolling part of a settings form. Its own thin scroll bar lies over the
// right edge of the content instead of taking room beside it, and shows only
// when the content is taller than the view.
class CardScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CardScrollArea(QWidget *parent = nullptr);

    QScrollBar *overlayScrollBar() const { return m_bar; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void adjustBar();

    QScrollBar *m_bar;
};
