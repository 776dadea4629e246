// Renders every control in each of its states, each common-dialog mode over a
// sample window, the About box and all pictures to PNG files, for looking at
// the look without running the program. Run it once per scale (QT_SCALE_FACTOR);
// scripts/screenshots does both and writes index.html beside the pictures.
//
//   tessary-ui-screenshots OUTPUT_DIR [SUFFIX]    (SUFFIX: none for 1x, "@2x" for 2x)

#include "aboutbox.h"
#include "artworknames.h"
#include "busybutton.h"
#include "cardpushbutton.h"
#include "cardscreenshots.h"
#include "commondialog.h"
#include "companionpixmap.h"
#include "elidedlabel.h"
#include "embeddedfonts.h"
#include "flatimagebutton.h"
#include "fontstyle.h"
#include "imagegroupbutton.h"
#include "ipaddressvalidator.h"
#include "launcherpushbutton.h"
#include "mainwindowdialoglineedit.h"
#include "maxutf8lengthvalidator.h"
#include "menustyle.h"
#include "nonemptyvalidator.h"
#include "palette.h"
#include "pixmaps.h"
#include "screenshottool.h"
#include "settingsbookmarkbutton.h"
#include "settingscheckbox.h"
#include "settingscombobox.h"
#include "settingslabel.h"
#include "settingslineedit.h"
#include "settingsradiobutton.h"
#include "styledlabel.h"
#include "tessaryproducts.h"
#include "tighthboxlayout.h"
#include "tightvboxlayout.h"
#include "translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// One entry of the index page. The name is the file name without suffix and extension.
struct Shot {
    QString group;
    QString name;
    QString caption;
};

// Set once by main() before the first picture is saved, and only read after that.
QString g_outDir;
// Goes between name and extension, so a 2x run can write into the same folder without replacing
// the 1x pictures.
QString g_suffix;
// Kept in the order of saving, which is also the order of the index page.
QList<Shot> g_shots;
// Anything above zero makes the program exit with 1, though it carries on with the remaining
// pictures.
int g_failures = 0;

// Handling one event often posts others, such as a layout request followed by a paint, so several
// passes are made. It does not wait: work that depends on a timer still running may not be done
// afterwards.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void save(QWidget *widget, const QString &group, const QString &name, const QString &caption)
{
    settle();
    // The grab follows the scale factor, so at a scale of 2 the file has twice the pixels each
    // way.
    const QPixmap pixmap = widget->grab();
    const QString file = QStringLiteral("%1/%2%3.png").arg(g_outDir, name, g_suffix);
    if (!pixmap.save(file)) {
        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(file));
        ++g_failures;
    }
    g_shots.append({group, name, caption});
}

// A board of the background the control lives on, holding it with some margin.
QWidget *board(bool dark, int width = 0)
{
    // The board has no parent, so the caller must delete it. Controls added to its layout become
    // its children and are deleted with it.
    auto *w = new QWidget;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, dark ? Palette::Grey31 : QColor(Qt::white));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(16, 12, 16, 12);
    // A width of 0 leaves the size to the layout.
    if (width > 0)
        w->setFixedWidth(width);
    return w;
}

// Makes a widget believe the pointer is over it, with no real pointer involved. The attribute is
// what underMouse() and Qt's style options read, while widgets with handlers of their own need the
// events.
void hover(QWidget *widget)
{
    widget->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, which is why the event may live on the stack.
    QCoreApplication::sendEvent(widget, &enter);
    const QPoint centre = widget->rect().center();
    // A move without buttons at the centre, for controls that react to the pointer's position and
    // not just to its entering.
    QMouseEvent move(QEvent::MouseMove, centre, widget->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    widget->update();
}

// Focus and Invalid are prepared by control() and by the control's own text; applyState() does
// nothing for them.
enum class State { Normal, Hover, Pressed, Checked, CheckedHover, Disabled, CheckedDisabled, Focus, Invalid };

// These words become part of the file names, as in SettingsCheckBox-checked-hover.png, so they
// must stay distinct and changing one renames pictures.
QString stateName(State state)
{
    switch (state) {
    case State::Normal:
        return QStringLiteral("normal");
    case State::Hover:
        return QStringLiteral("hover");
    case State::Pressed:
        return QStringLiteral("pressed");
    case State::Checked:
        return QStringLiteral("checked");
    case State::CheckedHover:
        return QStringLiteral("checked-hover");
    case State::Disabled:
        return QStringLiteral("disabled");
    case State::CheckedDisabled:
        return QStringLiteral("checked-disabled");
    case State::Focus:
        return QStringLiteral("focus");
    case State::Invalid:
        return QStringLiteral("invalid");
    }
    // Reached only for a value outside the enum. The switch has no default, so a compiler can warn
    // when a new state is left out.
    return QString();
}

void applyState(QWidget *widget, State state)
{
    // Null for controls that are not buttons, such as line edits; the pressed and checked states
    // then leave them unchanged, though hover and disabled still apply.
    auto *button = qobject_cast<QAbstractButton *>(widget);
    switch (state) {
    case State::Normal:
    case State::Focus:
    case State::Invalid:
        break;
    case State::Hover:
        hover(widget);
        break;
    case State::Pressed:
        // setDown() changes the look without emitting pressed() or clicked(), so no action is set
        // off.
        if (button)
            button->setDown(true);
        break;
    case State::Checked:
    case State::CheckedHover:
    case State::CheckedDisabled:
        if (button) {
            // This has to come first, because setChecked() is ignored on a button that is not
            // checkable.
            button->setCheckable(true);
            button->setChecked(true);
        }
        // The two combined states build on the checked button from above.
        if (state == State::CheckedHover)
            hover(widget);
        if (state == State::CheckedDisabled)
            widget->setEnabled(false);
        break;
    case State::Disabled:
        widget->setEnabled(false);
        break;
    }
}

// One picture per state of a control made fresh by `make` on a light or dark board.
void control(const QString &name, bool dark, const QList<State> &states, const std::function<QWidget *()> &make)
{
    // A new board and control for each state, so nothing left over from one picture, such as a
    // checked mark or a hover, can show up in the next.
    for (State state : states) {
        QWidget *b = board(dark);
        QWidget *widget = make();
        // Only the focus and invalid-input pictures show a focused control.
        if (state != State::Focus && state != State::Invalid)
            widget->setFocusPolicy(Qt::NoFocus);
        // The layout makes the board the control's parent, so deleting the board at the end of the
        // loop is enough.
        b->layout()->addWidget(widget);
        b->show();
        if (state == State::Focus || state == State::Invalid) {
            // A control has keyboard focus only in the active window, so the board is activated
            // first.
            b->activateWindow();
            widget->setFocus(Qt::OtherFocusReason);
        }
        // Showing, activation and layout are worked off before the state is applied; the hover
        // needs the control's final size to find its centre.
        settle();
        // A picture choice shows its states through its inner button.
        auto *choice = qobject_cast<ImageGroupButton *>(widget);
        // For a picture choice the state goes to the inner button alone, which is why a disabled
        // choice is also switched off as a whole below.
        applyState(choice ? choice->button() : widget, state);
        if (choice && state == State::Disabled)
            choice->setEnabled(false);
        // The icon is refreshed by hand once text, focus and state are all in place.
        if (auto *edit = qobject_cast<SettingsLineEdit *>(widget))
            edit->updateStatusIcon();
        save(b, QStringLiteral("Controls"), name + QLatin1Char('-') + stateName(state),
             name + QStringLiteral(" — ") + stateName(state));
        delete b;
    }
}

// Hover is not among these, so a button pictured with this list has no hover picture.
const QList<State> kButtonStates{State::Normal, State::Pressed, State::Checked, State::Disabled};

void controls()
{
    control(QStringLiteral("CardPushButton"), false, kButtonStates, [] {
        auto *b = new CardPushButton(QStringLiteral("Save"));
        return b;
    });
    // Given a name of its own because the state words have none for a default button; it would
    // otherwise overwrite CardPushButton-normal.
    control(QStringLiteral("CardPushButton-default"), false, {State::Normal}, [] {
        auto *b = new CardPushButton(QStringLiteral("Accept"));
        b->setDefault(true);
        return b;
    });
    control(QStringLiteral("LauncherPushButton"), true, kButtonStates,
            [] { return new LauncherPushButton(QStringLiteral("Update Now")); });
    control(QStringLiteral("SettingsBookmarkButton"), false, {State::Normal, State::Pressed, State::Disabled},
            [] { return new SettingsBookmarkButton(QStringLiteral("Jump to")); });

    control(QStringLiteral("SettingsCheckBox"), false,
            {State::Normal, State::Hover, State::Checked, State::Disabled, State::CheckedDisabled},
            [] { return new SettingsCheckBox(QStringLiteral("Show audio meters")); });
    control(QStringLiteral("SettingsRadioButton"), false,
            {State::Normal, State::Hover, State::Checked, State::Disabled, State::CheckedDisabled},
            [] { return new SettingsRadioButton(QStringLiteral("Use DHCP")); });
    control(QStringLiteral("SettingsComboBox"), false, {State::Normal, State::Disabled}, [] {
        auto *combo = new SettingsComboBox(nullptr, 220);
        combo->addItems({QStringLiteral("1080p59.94"), QStringLiteral("1080i50"), QStringLiteral("720p60")});
        return combo;
    });
    control(QStringLiteral("SettingsLabel"), false, {State::Normal, State::Disabled},
            [] { return new SettingsLabel(QStringLiteral("192.168.10.50")); });
    control(QStringLiteral("StyledLabel-Orange"), false, {State::Normal},
            [] { return new StyledLabel(QStringLiteral("Studio B Multiview"), Light30, Palette::Orange); });
    control(QStringLiteral("ElidedLabel"), false, {State::Normal}, [] {
        auto *label = new ElidedLabel(QStringLiteral("Outside broadcast truck 2, rack 4, upper multiview"),
                                      fontForStyle(Light30), Palette::Orange);
        // A fixed size keeps the layout from widening the label to fit its long text.
        label->setFixedSize(328, 44);
        return label;
    });

    control(QStringLiteral("SettingsLineEdit"), false, {State::Normal, State::Focus, State::Disabled}, [] {
        auto *edit = new SettingsLineEdit;
        edit->setFixedWidth(260);
        // setValidator() does not take ownership, so one shared validator can serve many edits and
        // outlive each of them.
        edit->setValidator(NonEmptyValidator::shared());
        edit->setText(QStringLiteral("Rack 3 Multiview"));
        return edit;
    });
    // The empty text is what makes this edit invalid, as the Invalid state itself only adds focus.
    control(QStringLiteral("SettingsLineEdit-empty"), false, {State::Invalid}, [] {
        auto *edit = new SettingsLineEdit;
        edit->setFixedWidth(260);
        edit->setValidator(NonEmptyValidator::shared());
        return edit;
    });
    control(QStringLiteral("SettingsLineEdit-address"), false, {State::Invalid}, [] {
        auto *edit = new SettingsLineEdit;
        edit->setFixedWidth(260);
        edit->setValidator(IpAddressValidator::shared());
        // Two numbers and a trailing dot: an address broken off half way.
        edit->setText(QStringLiteral("192.168."));
        return edit;
    });
    control(QStringLiteral("MainWindowDialogLineEdit"), false, {State::Normal, State::Focus, State::Disabled}, [] {
        auto *edit = new MainWindowDialogLineEdit;
        edit->setFixedWidth(200);
        edit->setValidator(IpAddressValidator::shared());
        edit->setText(QStringLiteral("127.0.0.1"));
        return edit;
    });

    // Picture buttons the screens build.
    struct PictureButton {
        // The name ends up in the file name after "FlatImageButton-". A null hover or pressed
        // picture means the button has none.
        const char *name;
        bool dark;
        const char *normal;
        const char *hover;
        const char *pressed;
    };
    const PictureButton pictureButtons[] = {
        {"LeftArrow", true, ":/LeftArrow", ":/LeftArrow_Hover", nullptr},
        {"RightArrow", true, ":/RightArrow", ":/RightArrow_Hover", nullptr},
        {"Cross", true, ":/Cross", ":/Cross_Hover", nullptr},
        {"Setup", true, ":/Setup", ":/Setup_Hover", nullptr},
        {"Gallery", true, ":/Gallery", ":/GalleryHover", nullptr},
        {"List", true, ":/List", ":/ListHover", nullptr},
        {"Settings", false, ":/Settings", nullptr, ":/Settings_Push"},
        {"Lock", false, ":/Lock", nullptr, ":/Lock_Push"},
        {"UnitTessary16", true, ":/Tessary16", nullptr, nullptr},
    };
    for (const PictureButton &pb : pictureButtons) {
        // Only states with a picture of their own are shown, besides normal and disabled.
        // LeftArrow gets normal, hover and disabled; Settings gets normal, pressed and disabled;
        // UnitTessary16 gets normal and disabled.
        QList<State> states{State::Normal};
        if (pb.hover)
            states << State::Hover;
        if (pb.pressed)
            states << State::Pressed;
        states << State::Disabled;
        control(QStringLiteral("FlatImageButton-%1").arg(QLatin1String(pb.name)), pb.dark, states, [pb] {
            auto *button = new FlatImageButton(QString::fromLatin1(pb.normal));
            if (pb.hover)
                button->setHoverPixmap(QString::fromLatin1(pb.hover));
            if (pb.pressed)
                button->setPressedPixmap(QString::fromLatin1(pb.pressed));
            return button;
        });
    }
    control(QStringLiteral("BusyButton"), false, {State::Normal, State::Hover}, [] {
        auto *busy = new BusyButton;
        // The animation is stepped forward by hand to a fixed point, so the picture does not
        // depend on how long the program has been running.
        for (int i = 0; i < 4; ++i)
            busy->updatePixmap();
        return busy;
    });

    control(QStringLiteral("ImageGroupButton"), false, {State::Normal, State::Hover, State::Checked, State::Disabled},
            [] {
                auto *choice = new ImageGroupButton(CompanionPixmap::fromResource(QStringLiteral(":/View_2x2")),
                                                    QStringLiteral("2 x 2"), false);
                return choice;
            });

    // The four layout choices as the video output tab shows them, 2 x 2 chosen.
    {
        // Built by hand because control() puts a single widget on each board.
        QWidget *b = board(false);
        QList<ImageGroupButton *> choices;
        const char *const views[][2] = {
            {":/View_1x1", "Solo"}, {":/View_2x2", "2 x 2"}, {":/View_3x3", "3 x 3"}, {":/View_4x4", "4 x 4"}};
        for (const auto &view : views) {
            auto *choice = new ImageGroupButton(CompanionPixmap::fromResource(QString::fromLatin1(view[0])),
                                                QString::fromLatin1(view[1]), false);
            b->layout()->addWidget(choice);
            choices << choice;
        }
        // board() creates a QHBoxLayout, which is what makes this cast valid.
        static_cast<QHBoxLayout *>(b->layout())->setSpacing(24);
        // The positions refer to the table above, 1 being 2 x 2 and 3 being 4 x 4; reordering the
        // table would make the caption wrong.
        choices[1]->button()->setChecked(true);
        hover(choices[3]->button());
        b->show();
        save(b, QStringLiteral("Controls"), QStringLiteral("ImageGroupButton-row"),
             QStringLiteral("ImageGroupButton row — 2 x 2 chosen, 4 x 4 under the pointer"));
        delete b;
    }

    // The menu template with a checked entry.
    {
        QMenu menu;
        menu.setStyleSheet(MenuStyle::mainWindowMenuStyleSheet(Palette::Grey71, Palette::Grey208));
        menu.setFont(fontForStyle(Regular15));
        menu.addAction(QStringLiteral("Find a Tessary"));
        QAction *checked = menu.addAction(QStringLiteral("Show all units"));
        checked->setCheckable(true);
        checked->setChecked(true);
        menu.addAction(QStringLiteral("About Tessary Setup"));
        // Marks the entry as the one selected, in place of a pointer or key press.
        menu.setActiveAction(checked);
        // popup() returns at once, so the menu can be grabbed while it is open.
        menu.popup(QPoint(0, 0));
        settle();
        save(&menu, QStringLiteral("Controls"), QStringLiteral("Menu"),
             QStringLiteral("Menu template — entry selected"));
        menu.hide();
    }
}

// A stand-in for the main window: header, gallery picture and footer.
class SampleWindow : public QWidget {
public:
    SampleWindow()
    {
        // The size of the main window in its own pictures, so that dialogs are seen in proportion.
        resize(780, 680);
        m_unit = Pixmaps::load(QStringLiteral(":/Tessary16"));
        m_logo = Pixmaps::load(QStringLiteral(":/Logo"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::Grey31);
        QLinearGradient header(0, 0, 0, 76);
        header.setColorAt(0, Palette::Grey40);
        header.setColorAt(0.5, Palette::Grey26);
        header.setColorAt(1, Palette::Grey23);
        p.fillRect(0, 0, width(), 76, header);
        p.fillRect(0, 76, width(), 1, Qt::black);
        p.setFont(fontForStyle(Light30));
        p.setPen(Palette::Grey241);
        p.drawText(QRect(29, 0, 400, 76), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tessary Setup"));
        // Positions use logical sizes, because at 2x a pixmap can hold more pixels than the space
        // it takes up. The logo's right edge lies 24 units from the window's: in a width of 780 it
        // ends at 756.
        const QSize logo = Pixmaps::logicalSize(m_logo);
        p.drawPixmap(width() - 1 - logo.width() - 23, (76 - logo.height()) / 2, m_logo);
        const QSize unit = Pixmaps::logicalSize(m_unit);
        p.drawPixmap((width() - unit.width()) / 2, 110, m_unit);
        p.setPen(Palette::Grey241);
        p.drawText(QRect(0, 200, width(), 40), Qt::AlignCenter, QStringLiteral("Studio B Multiview"));
        p.setFont(fontForStyle(Regular15));
        p.setPen(Palette::Grey146);
        p.drawText(QRect(0, 460, width(), 24), Qt::AlignCenter, QStringLiteral("Tessary 16"));
    }

private:
    QPixmap m_unit;
    QPixmap m_logo;
};

void dialogs()
{
    struct Mode {
        const char *name;
        const char *caption;
        // Puts the dialog into the mode to be pictured: its texts first, then which buttons or
        // progress it shows.
        std::function<void(CommonDialog &)> select;
    };
    const QList<Mode> modes{
        {"CommonDialog-yesno", "Question: title, message, Cancel and Accept",
         [](CommonDialog &d) {
             d.setTitleAndMessage(QStringLiteral("Software update available"),
                                  QStringLiteral("This Tessary runs older software than this program carries. "
                                                 "Update it now? The unit restarts when it is done."));
             d.showYesNo(QStringLiteral("Not Now"), QStringLiteral("Update"));
         }},
        {"CommonDialog-close", "Notice: title, message and Close",
         [](CommonDialog &d) {
             d.setTitleAndMessage(QStringLiteral("Connection lost"),
                                  QStringLiteral("USB cable disconnected or the device is in an invalid state"));
             d.showClose(QStringLiteral("Close"));
         }},
        {"CommonDialog-progress", "Progress at 40 %",
         [](CommonDialog &d) {
             d.setTitleAndMessage(QStringLiteral("Updating software"),
                                  QStringLiteral("Do not disconnect the unit or close this program."));
             d.showProgress();
             d.setProgress(40);
         }},
        {"CommonDialog-progress-unknown", "Progress not known yet",
         [](CommonDialog &d) {
             d.setTitleAndMessage(QStringLiteral("Updating software"), QStringLiteral("Preparing the unit..."));
             d.showProgress();
             // A value of -1 stands for progress that is not known, as against the 40 of the entry
             // above.
             d.setProgress(-1);
         }},
        {"CommonDialog-busy", "Waiting: one line and the busy animation",
         [](CommonDialog &d) {
             d.setSingleMessage(QStringLiteral("Restarting the unit..."));
             d.showBusy();
         }},
    };
    for (const Mode &mode : modes) {
        // The window must be declared before the dialog. Locals are destroyed in reverse order, so
        // the dialog leaves its parent first; the other way round the window would delete a child
        // that lives on the stack.
        SampleWindow window;
        CommonDialog dialog(&window);
        mode.select(dialog);
        window.show();
        dialog.show();
        dialog.raise();
        // The window is grabbed and not the dialog, so the picture shows the dialog in its place
        // over the window.
        save(&window, QStringLiteral("Dialogs"), QString::fromLatin1(mode.name), QString::fromLatin1(mode.caption));
    }

    SampleWindow window;
    window.show();
    AboutBox about(&window);
    about.setPixmap(Pixmaps::load(QStringLiteral(":/AboutIcon")));
    about.setTitle(QStringLiteral("Tessary Setup"));
    about.setVersion(QLatin1String(TESSARY_VERSION));
    about.setFirmwareReleases({QLatin1String(TessaryProducts::ReleaseVersion)});
    about.setYear(QStringLiteral("2017"));
    about.show();
    // Unlike the dialogs above, the About box is grabbed by itself, without the window behind it.
    save(&about, QStringLiteral("Dialogs"), QStringLiteral("AboutBox"), QStringLiteral("About box"));
    about.hide();
}

void pictures()
{
    // The same pictures are laid out twice, since one that reads well on dark may vanish on white.
    for (bool dark : {true, false}) {
        auto *sheet = new QWidget;
        QPalette p = sheet->palette();
        p.setColor(QPalette::Window, dark ? Palette::Grey31 : QColor(Qt::white));
        sheet->setPalette(p);
        sheet->setAutoFillBackground(true);
        auto *grid = new QGridLayout(sheet);
        grid->setSpacing(14);
        // A running cell number: the row is index / 6 and the column index % 6.
        int index = 0;
        for (const char *name : kArtworkNames) {
            auto *cell = new QWidget(sheet);
            auto *column = new QVBoxLayout(cell);
            column->setContentsMargins(0, 0, 0, 0);
            auto *picture = new QLabel(cell);
            picture->setPixmap(Pixmaps::load(QString::fromLatin1(name)));
            picture->setAlignment(Qt::AlignCenter);
            // mid(2) drops the leading ":/" of the resource path, so ":/Logo" is labelled "Logo".
            auto *label = new StyledLabel(QString::fromLatin1(name).mid(2), Regular11,
                                          dark ? Palette::Grey146 : Palette::Grey94, cell);
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(picture, 1);
            column->addWidget(label);
            // Measured in logical units, so that the 1x and 2x runs arrange the sheet alike.
            const bool wide = Pixmaps::logicalSize(picture->pixmap(Qt::ReturnByValue)).width() > 150;
            const int columns = 6;
            if (wide) {
                // A wide picture takes three columns and starts at the left edge. From index 8 it
                // moves on by 4 to 12, which is row 2, and leaves index at 15, so a small one
                // follows in column 3. An index already at a row start stays, or a whole row would
                // be left empty.
                if (index % columns != 0)
                    index += columns - index % columns;
                grid->addWidget(cell, index / columns, 0, 1, 3);
                index += 3;
            } else {
                grid->addWidget(cell, index / columns, index % columns);
                ++index;
            }
        }
        sheet->show();
        save(sheet, QStringLiteral("Pictures"),
             dark ? QStringLiteral("Pictures-dark") : QStringLiteral("Pictures-light"),
             dark ? QStringLiteral("Every picture on the dark window") : QStringLiteral("Every picture on white"));
        delete sheet;
    }
}

// Writes the page from g_shots, so it must run after the last picture is saved.
void writeIndex()
{
    QFile file(g_outDir + QStringLiteral("/index.html"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ++g_failures;
        return;
    }
    // Declared after the file and so destroyed before it, which flushes the remaining text while
    // the file is still open.
    QTextStream out(&file);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Tessary Setup — the look</title>\n"
           "<style>body{font-family:sans-serif;background:#f1f1f1;color:#474747;margin:24px}"
           "figure{display:inline-block;margin:10px;vertical-align:top;background:#fff;padding:8px;"
           "border:1px solid #d0d0d0;border-radius:4px}figcaption{font-size:12px;margin-top:6px}"
           "h2{border-bottom:1px solid #b5b5b5}</style></head><body>\n"
           "<h1>Tessary Setup — controls, dialogs and pictures</h1>\n"
           "<p>Each picture at 1x; follow it for the 2x rendering.</p>\n";
    QString group;
    for (const Shot &shot : g_shots) {
        // A heading is written whenever the group changes, so pictures of one group have to be
        // saved one after another to share a heading.
        if (shot.group != group) {
            group = shot.group;
            out << "<h2>" << group << "</h2>\n";
        }
        // Captions are escaped, but names and groups are written as they are and must not contain
        // characters special to HTML or to links. The 2x links expect a run with the suffix "@2x"
        // into the same folder.
        out << "<figure><a href=\"" << shot.name << "@2x.png\"><img src=\"" << shot.name << ".png\" alt=\""
            << shot.caption.toHtmlEscaped() << "\"></a><figcaption>" << shot.caption.toHtmlEscaped() << " · <a href=\""
            << shot.name << "@2x.png\">2x</a></figcaption></figure>\n";
    }
    out << "</body></html>\n";
}

} // namespace

// The way in for the other screenshot sources, as the function doing the work is local to this
// one. The leading :: is essential: without it the call would find this very function and recurse
// without end.
void Screenshots::save(QWidget *widget, const QString &group, const QString &name, const QString &caption)
{
    ::save(widget, group, name, caption);
}

// Forwards in the same way, and needs the leading :: for the same reason.
void Screenshots::settle()
{
    ::settle();
}

int main(int argc, char **argv)
{
    // Created before the arguments are counted, because Qt removes the options it handles itself,
    // such as -platform, from argc and argv.
    QApplication app(argc, argv);
    // In the language of the environment: LANG=de_DE.UTF-8 shows the German texts.
    installTranslations(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessary-ui-screenshots OUTPUT_DIR [SUFFIX]\n");
        // The exit code is 2 for wrong usage, and 1 when the folder or any picture could not be
        // written.
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    g_suffix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // mkpath() also succeeds when the folder already exists, which the second run at another scale
    // relies on.
    if (!QDir().mkpath(g_outDir)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    // Only a warning, since the pictures can still be made with a substitute font.
    if (!EmbeddedFonts::registerAll())
        std::fprintf(stderr, "screenshots: warning: the embedded fonts did not load\n");

    // The order of these calls is the order of the groups on the index page.
    cardScreenshots();
    controls();
    dialogs();
    pictures();
    windowScreenshots();
    racksScreenshots();
    tabsScreenshots();
    updateScreenshots();
    // One page serves both scales, so only the run without a suffix writes it.
    if (g_suffix.isEmpty())
        writeIndex();
    std::printf("%d pictures written to %s%s\n", int(g_shots.size()), qPrintable(g_outDir),
                g_suffix.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + g_suffix + QStringLiteral(")")));
    return g_failures == 0 ? 0 : 1;
}
