#include "overlaycover.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

namespace {

const char CoverableProperty[] = "overlayCoverable";
const char CoverCountProperty[] = "overlayCoverCount";
const char HomeFocusProperty[] = "overlayHomeFocus";
const char ShownOverlayProperty[] = "overlayShown";
const char OverlayProperty[] = "overlay";
const char DisabledByCoverProperty[] = "overlayDisabledIt";

// A container's accessible node that shows no children while an overlay
// covers it: a screen reader then meets only what the user can reach.
class CoverableAccessible : public QAccessibleWidget {
public:
    CoverableAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (covered()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
    int childCount() const override { return covered() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return covered() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return covered() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return covered() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

private:
    bool covered() const { return OverlayCover::isCovered(widget()); }
};

QAccessibleInterface *coverableFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(CoverableProperty).toBool()) {
        // Overlays are dialogs to a screen reader; what they cover is a plain container.
        const bool overlay = widget->property(OverlayProperty).toBool();
        return new CoverableAccessible(widget, overlay ? QAccessible::Dialog : QAccessible::Client);
    }
    return nullptr;
}

void installFactoryOnce()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(coverableFactory);
    }
}

bool canTakeFocus(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

} // namespace

OverlayCover::OverlayCover(QWidget *overlay) : QObject(overlay), m_overlay(overlay)
{
    installFactoryOnce();
    markCoverable(overlay);
    overlay->setProperty(OverlayProperty, true);
    overlay->installEventFilter(this);
    // An overlay may take the focus while it is built, before it shows.
    m_focusBefore = QApplication::focusWidget();
    if (overlay->isVisible())
        cover();
}

OverlayCover::~OverlayCover()
{
    uncover();
}

void OverlayCover::markCoverable(QWidget *widget)
{
    installFactoryOnce();
    widget->setProperty(CoverableProperty, true);
}

bool OverlayCover::isCovered(const QWidget *widget)
{
    return widget && widget->property(CoverCountProperty).toInt() > 0;
}

void OverlayCover::setHomeFocus(QWidget *window, QWidget *home)
{
    window->setProperty(HomeFocusProperty, QVariant::fromValue<QObject *>(home));
}

bool OverlayCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay) {
        if (event->type() == QEvent::Show)
            cover();
        else if (event->type() == QEvent::Hide)
            uncover();
    }
    return QObject::eventFilter(watched, event);
}

void OverlayCover::cover()
{
    if (m_covering || !m_overlay->parentWidget())
        return;
    m_covering = true;
    m_overlay->setProperty(ShownOverlayProperty, true);
    QWidget *focus = QApplication::focusWidget();
    if (focus && !m_overlay->isAncestorOf(focus))
        m_focusBefore = focus;
    if (m_focusBefore && m_overlay->isAncestorOf(m_focusBefore))
        m_focusBefore = nullptr;
    // Everything stacked below the overlay, at each level up to its window:
    // the siblings before it (later siblings lie on top of it).
    QWidget *level = m_overlay;
    while (!level->isWindow() && level->parentWidget()) {
        QWidget *parent = level->parentWidget();
        for (QObject *child : parent->children()) {
            if (child == level)
                break;
            auto *below = qobject_cast<QWidget *>(child);
            if (!below || below->isWindow())
                continue;
            below->setProperty(CoverCountProperty, below->property(CoverCountProperty).toInt() + 1);
            m_covered.append(below);
            // Enabled again when the last overlay over it goes, whichever that is.
            if (below->isEnabled()) {
                below->setEnabled(false);
                below->setProperty(DisabledByCoverProperty, true);
            }
        }
        level = parent;
    }
}

void OverlayCover::uncover()
{
    if (!m_covering)
        return;
    m_covering = false;
    m_overlay->setProperty(ShownOverlayProperty, false);
    for (const QPointer<QWidget> &below : qAsConst(m_covered)) {
        if (!below)
            continue;
        below->setProperty(CoverCountProperty, qMax(0, below->property(CoverCountProperty).toInt() - 1));
        if (!isCovered(below) && below->property(DisabledByCoverProperty).toBool()) {
            below->setProperty(DisabledByCoverProperty, QVariant());
            below->setEnabled(true);
        }
    }
    m_covered.clear();
    // Hiding the overlay hands the focus to whatever comes next in the chain;
    // once that is done, it goes back to where the user was.
    QPointer<QWidget> before = m_focusBefore;
    QPointer<QWidget> window = m_overlay->window();
    m_focusBefore = nullptr;
    QTimer::singleShot(0, window, [before, window] {
        if (!window)
            return;
        // Another overlay shown meanwhile keeps the focus it has.
        for (QWidget *w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (w->property(ShownOverlayProperty).toBool())
                return;
        }
        if (canTakeFocus(before)) {
            before->setFocus(Qt::OtherFocusReason);
            return;
        }
        QWidget *home = qobject_cast<QWidget *>(window->property(HomeFocusProperty).value<QObject *>());
        if (auto *stack = qobject_cast<QStackedWidget *>(home))
            home = stack->currentWidget();
        if (canTakeFocus(home))
            home->setFocus(Qt::OtherFocusReason);
    });
}
