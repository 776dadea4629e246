#pragma once
// A window with a Tessary family and emulated units on loopback, and the
// card the family opens for one of them: the real card over real TCP.

#include "bonjourinfo.h"
#include "cardtabbedpages.h"
#include "configurationsettings.h"
#include "connectingstatuspage.h"
#include "functionaldescription.h"
#include "keyboardinput.h"
#include "loopbackaddress.h"
#include "settingslineedit.h"
#include "simfixture.h"
#include "tabbutton.h"
#include "tessaryfamily.h"
#include "tessaryproductcard.h"
#include "tessaryproductcardopener.h"
#include "tessarysettingspage.h"
#include "visibletessary.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace CardTest {

// The 127.0.<net>.x range of this test program's units; card tests that may
// run at the same time as another define their own before including this.
#ifndef TESSARY_CARD_TEST_NET
#define TESSARY_CARD_TEST_NET 15
#endif

// Each unit gets its own loopback address; units listen on the real port there.
inline QString nextAddress()
{
    return TestSupport::nextLoopbackAddress<TESSARY_CARD_TEST_NET>();
}

// What the direct DNS query produces for a unit at a typed address.
inline BonjourInfo recordFor(Sim::SimUnit &unit, const QString &internalVersion = QString())
{
    BonjourInfo info(BonjourDevice(unit.state().friendlyName(), "_corvantide._tcp.", "local."),
                     unit.address().toString());
    info.txtRecord.insert("class", "Tessary");
    info.txtRecord.insert("name", QString::fromUtf8(Patchora::modelNameForId(unit.state().modelId())));
    info.txtRecord.insert("unique id", QString::fromUtf8(unit.state().uniqueId()));
    info.txtRecord.insert("release version", "2.1.1");
    info.txtRecord.insert("internal version", internalVersion);
    return info;
}

inline bool waitUntil(const std::function<bool()> &done, int ms = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

using KeyboardInput::retype;

// One program: a main window, its family and the card opener it registers.
struct Program {
    QMainWindow window;
    TessaryFamily family;
    TessaryProductCardOpener opener{&family};
    QPointer<TessaryProductCard> card;

    Program()
    {
        family.setCardOpener(&opener);
        window.setCentralWidget(new QWidget);
        window.resize(780, 680);
        window.show();
    }
    ~Program() { delete card.data(); }

    VisibleTessary *find(Sim::SimUnit &unit, const QString &internalVersion = QString())
    {
        family.networkDeviceFound(recordFor(unit, internalVersion));
        return family.devices().back();
    }
    // Opens the unit's card the way the gallery does.
    TessaryProductCard *open(VisibleTessary *device)
    {
        family.showDevice(device, window.centralWidget());
        card = window.findChild<TessaryProductCard *>();
        return card;
    }
    bool settingsShown() const
    {
        return card && card->settingsPage() && card->pageStack()->currentWidget() == card->settingsPage();
    }
    bool connectingShown() const { return card && card->pageStack()->currentWidget() == card->connectingPage(); }
    bool waitUntilShown()
    {
        return waitUntil([this] { return settingsShown(); });
    }
    // Waits for the settings page and brings its "Configure" tab to the front, as a user clicking it.
    bool waitForConfigure()
    {
        if (!waitUntil([this] { return settingsShown(); }))
            return false;
        TessarySettingsPage *page = card->settingsPage();
        for (int i = 0; i < page->tabbedPages()->count(); ++i) {
            if (page->tabbedPages()->page(i) == page->configurationSettings())
                QTest::mouseClick(page->tabbedPages()->tabButton(i), Qt::LeftButton);
        }
        return page->tabbedPages()->page(page->currentTab()) == page->configurationSettings();
    }
    ConfigurationSettings *configure() const
    {
        return card && card->settingsPage() ? card->settingsPage()->configurationSettings() : nullptr;
    }
    SettingsLineEdit *labelEdit() const { return configure() ? configure()->labelEdit() : nullptr; }
};

// An emulated unit with the given inputs and options on its own address.
inline std::unique_ptr<Sim::SimUnit> startUnit(int inputs = 16, const QString &spec = QString(),
                                               const Sim::UnitFaults &faults = Sim::UnitFaults())
{
    return SimTest::startUnit(nextAddress(), inputs, faults, "port=9990" + (spec.isEmpty() ? "" : "," + spec));
}

} // namespace CardTest
