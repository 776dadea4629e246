/*
 * Styles a fixed-size combo box, keeps stray wheel turns from changing it and gives it an
 * accessibility interface of its own. The first box built installs a factory for the whole
 * process; Qt then asks that factory for an interface by class name. The interface keeps the
 * caption apart from the chosen item and routes the two opening actions to showPopup.
 */
#include "settingscombobox.h"

#include "embeddedfonts.h"
#include "fontstyle.h"
#include "palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWheelEvent>

using namespace Palette;

namespace {

// The toolkit names a list box by its current item on this platform; a
// screen reader is to hear the row's caption as the name and the item as the value.
class SettingsComboBoxAccessible : public QAccessibleWidget {
public:
    explicit SettingsComboBoxAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *combo = static_cast<QComboBox *>(widget());
        switch (t) {
        case QAccessible::Name:
            // The name comes from the accessible name set on the widget. If none was set it is
            // empty, with no fallback to the current item.
            return combo->accessibleName();
        case QAccessible::Value:
            return combo->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override
    {
        // Both names put in front here must also be handled in doAction, since a screen reader may
        // request whatever is listed.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            static_cast<QComboBox *>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *settingsComboBoxFactory(const QString &key, QObject *object)
{
    // Qt tries the object's own class name first and then those of its parent classes, so a
    // subclass gets this interface too. A matching key also means the object is a combo box, which
    // the cast relies on.
    if (key == QLatin1String("SettingsComboBox"))
        return new SettingsComboBoxAccessible(static_cast<QComboBox *>(object));
    // Null lets Qt go on to other factories and the next parent class.
    return nullptr;
}

} // namespace

SettingsComboBox::SettingsComboBox(QWidget *parent, int width) : QComboBox(parent)
{
    EmbeddedFonts::initResources(); // the style sheet names embedded pictures
    // The six strings go in with one arg call, so the markers need not appear in order. %2, the
    // faded text colour, serves both the disabled box and disabled items.
    setStyleSheet(QStringLiteral("QComboBox {\tborder: 1px solid %4;\tborder-radius: 4px;\tcolor: %1; \tbackground: "
                                 "qlineargradient(x1:0, y1:0, x2:0 , y2:1, stop: 0 #FFFFFF, stop: 1.0 "
                                 "#F1F1F1);}QComboBox:focus {\tborder: 1px solid %6;}QComboBox::disabled {\tborder: "
                                 "1px solid %5;\tcolor: %2; "
                                 "}QComboBox::drop-down {\tsubcontrol-origin: padding;\tsubcontrol-position: top "
                                 "right;\twidth: 15px;\tborder: none;}QComboBox::down-arrow {\tmargin-right: "
                                 "7px;\timage: url(:/Dropdown_Arrow);}QComboBox::down-arrow:disabled {\timage: "
                                 "url(:/Dropdown_Arrow_Disabled);}QComboBox::indicator:checked{\timage: "
                                 "url(:/Tick);\tpadding-left: 3px;\tbackground-color: "
                                 "transparent;}QComboBox::item {\tbackground-color: white;\theight:22px;\tpadding-"
                                 "left:25px}QComboBox::item:selected {\tbackground-color: "
                                 "%3;}QComboBox::item:disabled {\tcolor: %2;}")
                      .arg(hexString(Grey71), rgbaString(Grey71, 100), hexString(Grey208), hexString(Grey181),
                           rgbaString(Grey181, 100), hexString(Orange)));
    setFixedSize(width, 27);
    setFont(fontForStyle(Regular12));
    // Reached by Tab (the arrow keys choose); the wheel turns it only once it has the focus.
    setFocusPolicy(Qt::StrongFocus);
    // A local static runs the lambda once, when the first box is constructed; later boxes skip it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(settingsComboBoxFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void SettingsComboBox::wheelEvent(QWheelEvent *event)
{
    // This test needs the StrongFocus policy: with WheelFocus the turn itself would give the box
    // focus first. An ignored event is passed on to the parent widget and the current item stays
    // as it was.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
