/*
 * Puts off reading three standard icons until something draws or measures them. For these,
 * standardIcon() returns a QIcon over a LazyIconEngine, whose icon() fetches the real one at first
 * need and keeps it for later calls. The fetch goes through baseStandardIcon(), which asks the
 * style beneath directly; standardIcon() would only hand back another lazy engine.
 */
#include "lazyiconstyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace {

// Stands for the style's icon and asks the style for it at its first use.
class LazyIconEngine : public QIconEngine {
public:
    // The cast serves the pointer's type only: baseStandardIcon(), the one style method called
    // through it, is const.
    LazyIconEngine(const LazyIconStyle *style, QStyle::StandardPixmap which)
        : m_style(const_cast<LazyIconStyle *>(style))
        , m_which(which)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return icon().availableSizes(mode, state);
    }
    // A copy takes an icon already loaded along with it; one made earlier loads its own.
    QIconEngine *clone() const override { return new LazyIconEngine(*this); }

    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case IsNullHook:
            *static_cast<bool *>(data) = false; // not known without reading it: taken as there
            break;
        case AvailableSizesHook: {
            auto &arg = *static_cast<AvailableSizesArgument *>(data);
            arg.sizes = icon().availableSizes(arg.mode, arg.state);
            break;
        }
        case ScaledPixmapHook: {
            auto &arg = *static_cast<ScaledPixmapArgument *>(data);
            arg.pixmap = icon().pixmap(arg.size, arg.mode, arg.state);
            break;
        }
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    const QIcon &icon() const
    {
        // Once the style is gone m_style is null: an icon loaded before is still served, one never
        // loaded stays empty. m_loaded is set even when the style returns an empty icon, so it is
        // asked only once per engine.
        if (!m_loaded && m_style) {
            m_icon = m_style->baseStandardIcon(m_which);
            m_loaded = true;
        }
        return m_icon;
    }

    QPointer<LazyIconStyle> m_style;
    QStyle::StandardPixmap m_which;
    mutable QIcon m_icon;
    mutable bool m_loaded = false;
};

} // namespace

LazyIconStyle::LazyIconStyle(const QString &key) : QProxyStyle(key) {}

QIcon LazyIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // Those the window asks for before it has started: the menu bar's
    // extension button and the filter field's clear button.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton
        || icon == SP_LineEditClearButton)
        return QIcon(new LazyIconEngine(this, icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

QIcon LazyIconStyle::baseStandardIcon(StandardPixmap icon) const
{
    // This read comes later than the request for the icon, when the caller's option and widget may
    // no longer exist, so neither is kept and null is passed.
    return QProxyStyle::standardIcon(icon, nullptr, nullptr);
}
