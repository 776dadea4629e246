#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// What lies under an overlay (a dialog or a card laid over the window) is out
// of reach while the overlay is shown: its controls take no keyboard focus,
// so Tab stays inside the overlay, and assistive technology is not shown
// them. When the overlay goes, the keyboard focus returns to where it was,
// or to the window's home (the page of units).
class OverlayCover : public QObject {
    Q_OBJECT
public:
    // Follows `overlay`'s showing and hiding; a child of it.
    explicit OverlayCover(QWidget *overlay);
    ~OverlayCover() override;

    // Widgets whose accessible tree is hidden while an overlay covers them;
    // set before anything asks for their accessible interface.
    static void markCoverable(QWidget *widget);
    static bool isCovered(const QWidget *widget);
    // Where the focus goes when an overlay closes and the focus it took came
    // from nowhere (a stacked widget gives its current page).
    static void setHomeFocus(QWidget *window, QWidget *home);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover();
    void uncover();

    QWidget *m_overlay;
    bool m_covering = false;
    QList<QPointer<QWidget>> m_covered; // every widget below the overlay
    QPointer<QWidget> m_focusBefore;
};
