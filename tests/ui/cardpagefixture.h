#pragma once
// The settings page of a Tessary card on an emulated unit, as the card shows
// it once connected, with its footer buttons at hand.

#include "cardfooter.h"
#include "cardpushbutton.h"
#include "tessarysettingspage.h"
#include "tessarysettingstab.h"
#include "unitfixture.h"

namespace UnitTest {

struct CardPage {
    Unit unit;
    std::unique_ptr<TessaryNetworkConnection> connection;
    std::unique_ptr<TessarySettingsPage> page;
    bool closed = false;

    explicit CardPage(int inputs, const QString &spec = QString()) : unit(inputs, spec)
    {
        connection = unit.connect();
        if (!connection)
            return;
        page = std::make_unique<TessarySettingsPage>(connection.get(), nullptr);
        QObject::connect(page.get(), &SettingsPage::closePage, [this] { closed = true; });
        page->resize(620, 620);
        page->show();
    }

    template <class Tab>
    Tab *tab(int index) const
    {
        return qobject_cast<Tab *>(page->settingsTabs().value(index));
    }
    void show(int index) { page->setCurrentTab(index); }
    // Presses Save or Cancel and waits until the unit acknowledged everything and the page closes.
    bool press(bool save)
    {
        QTest::mouseClick(save ? page->footer()->saveButton() : page->footer()->cancelButton(), Qt::LeftButton);
        return waitUntil([&] { return closed; });
    }
};

} // namespace UnitTest
