// Pictures of the Tessary card's "Sources", "Views" and "Video Output" tabs
// on both models, as the card shows them over the window, each against an
// emulated unit of its own on loopback (one view locked by another client).

#include "cardfixture.h"
#include "cardtabbedpages.h"
#include "fakeusbconnection.h"
#include "groupcontroller.h"
#include "labelsetcontroller.h"
#include "labelsettings.h"
#include "palette.h"
#include "screenshottool.h"
#include "simlog.h"
#include "simunit.h"
#include "tabbutton.h"
#include "tessaryfamily.h"
#include "tessarynetworkconnection.h"
#include "tessaryproductcard.h"
#include "tessarysettingspage.h"
#include "videooutputsettings.h"
#include "visibletessary.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The gallery window the card lies over, reduced to its colour.
class Window : public QWidget {
public:
    Window()
    {
        resize(780, 940);
        QPalette p = palette();
        p.setColor(QPalette::Window, Palette::Grey31);
        setPalette(p);
        setAutoFillBackground(true);
    }
};

std::unique_ptr<Sim::SimUnit> startUnit(int inputs, const QString &address)
{
    const QString inputLabels =
        inputs == 16 ? QStringLiteral("Camera 1|Camera 2|Camera 3 \u2013 wide|Jib|Steadicam|Presenter|Guest|Audience|"
                                      "Replay A|Replay B|Graphics|Clean feed|Programme|Preview|Studio B|Satellite")
                     : QStringLiteral("Camera 1|Camera 2|Graphics|Programme");
    const QString spec = QStringLiteral("model=%1,address=%2,port=9990,name=Studio B Multiview,id=00aa11bb22cc%1,"
                                        "input-labels=%3,layout=%4,border=true,display-labels=true,audio-meters=true")
                             .arg(inputs)
                             .arg(address, inputLabels, inputs == 16 ? QStringLiteral("3x3") : QStringLiteral("2x2"));
    Sim::setLogEnabled(false);
    Sim::UnitOptions options;
    QString error;
    if (!Sim::parseUnitSpec(spec, Sim::UnitOptions(), options, &error)) {
        std::fprintf(stderr, "screenshots: bad unit: %s\n", qPrintable(error));
        return nullptr;
    }
    auto unit = std::make_unique<Sim::SimUnit>(options);
    if (!unit->start(&error)) {
        std::fprintf(stderr, "screenshots: no emulated unit at %s: %s\n", qPrintable(address), qPrintable(error));
        return nullptr;
    }
    return unit;
}

void cardOf(int inputs, const QString &address)
{
    using Screenshots::save;
    std::unique_ptr<Sim::SimUnit> unit = startUnit(inputs, address);
    if (!unit)
        return;
    // Another client holds a view's lock, so the Views tab shows a lock mark.
    TessaryNetworkConnection holder(nullptr);
    holder.setAddressText(address);
    TessaryFamily family;
    if (!family.networkDeviceFound(CardTest::recordFor(*unit)) || family.devices().empty())
        return;
    Window window;
    auto *card = new TessaryProductCard(family.devices().front(), &family, &window);
    window.show();
    card->show();
    if (!CardTest::waitUntil([&] { return card->settingsPage() && holder.isConnected() && holder.modelId() != 0; })) {
        std::fprintf(stderr, "screenshots: the %d-input card did not connect\n", inputs);
        return;
    }
    if (inputs == 16) {
        holder.setLocks(Patchora::Output, {{2, Patchora::Owned}});
        CardTest::waitUntil([&] { return card->connection()->lockState(Patchora::Output, 2) != Patchora::Unlocked; });
    }
    TessarySettingsPage *page = card->settingsPage();
    const QString model = QStringLiteral("Tessary%1").arg(inputs);
    for (int i = 0; i < page->settingsTabs().size(); ++i) {
        auto *tab = page->settingsTabs().at(i);
        auto *labels = qobject_cast<LabelSettings *>(tab);
        const bool video = qobject_cast<VideoOutputSettings *>(tab) != nullptr;
        if (!labels && !video)
            continue;
        page->setCurrentTab(i);
        QString what = video                                ? QStringLiteral("VideoOutput")
                       : labels->group() == Patchora::Input ? QStringLiteral("Sources")
                                                            : QStringLiteral("Views");
        if (labels && labels->controller()) {
            // The keyboard user's view: a row being edited.
            QLineEdit *edit = labels->controller()->edit(1);
            window.activateWindow();
            edit->setFocus(Qt::TabFocusReason);
            edit->setText(edit->text() + QStringLiteral(" (edited)"));
            edit->setCursorPosition(edit->text().size());
        }
        save(&window, QStringLiteral("Card tabs"), QStringLiteral("Card-%1-%2").arg(model, what),
             QStringLiteral("%1 card, \"%2\" tab").arg(model, page->tabbedPages()->tabButton(i)->text()));
        if (labels && labels->controller())
            labels->revertChanges();
    }

    // What the card says of a label set that does not fit the unit.
    page->setCurrentTab(0);
    if (inputs == 4) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Studio A.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            for (int i = 1; i <= 16; ++i)
                file.write(QStringLiteral("Input, %1, Camera %1\n").arg(i).toUtf8());
            file.close();
        }
        page->labelSetController()->loadLabelSet(path);
        save(&window, QStringLiteral("Card tabs"), QStringLiteral("Card-%1-LabelSetProblem").arg(model),
             QStringLiteral("%1 card, a label set of the other model").arg(model));
    } else {
        // And of a label set it cannot write: a named pipe where the file should go.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Studio A.txt"));
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0) {
            page->labelSetController()->saveLabelSet(path);
            save(&window, QStringLiteral("Card tabs"), QStringLiteral("Card-%1-LabelSetNotSaved").arg(model),
                 QStringLiteral("%1 card, a label set that cannot be written").arg(model));
        }
    }
    delete card;
}

} // namespace

// No model has more than 18 ports in a group; a longer one, held in memory,
// shows the bookmarks and the "Jump to" button of long lists.
void longGroup()
{
    FakeUsbConnection connection;
    connection.channel = TessaryConnection::NetworkAccess;
    connection.inputs = 40;
    LabelSettings tab(&connection, Patchora::Input);
    tab.setStyleSheet(QStringLiteral("QWidget { background: white; }")); // as on the card body
    tab.resize(620, 560);
    tab.show();
    tab.onBookmarkSelected(1);
    Screenshots::save(&tab, QStringLiteral("Card tabs"), QStringLiteral("Card-LongGroup-Bookmarks"),
                      QStringLiteral("40 sources: bookmarks and \"Jump to\", scrolled to 21 - 40"));
}

void tabsScreenshots()
{
    cardOf(16, QStringLiteral("127.0.71.16"));
    cardOf(4, QStringLiteral("127.0.71.4"));
    longGroup();
}
