// A unit attached by USB: its card, with the network settings and the serial
// protocol in reach and no label-set menu. Drawn when the tool runs beside emulated
// USB units (scripts/screenshots runs it under tessary-unit-sim --usb);
// without a unit on USB there is nothing to draw.

#include "screenshottool.h"

#include "configurationsettings.h"
#include "palette.h"
#include "settingslineedit.h"
#include "tessaryfamily.h"
#include "tessaryproductcard.h"
#include "tessarysettingspage.h"
#include "visibleusbtessary.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>

namespace {

class UsbHostWindow : public QWidget {
public:
    UsbHostWindow() { resize(780, 680); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::Grey31);
    }
};

VisibleUSBTessary *firstUsbUnit(const TessaryFamily &family)
{
    for (VisibleTessary *device : family.devices()) {
        auto *usb = dynamic_cast<VisibleUSBTessary *>(device);
        if (usb && usb->isIdentified())
            return usb;
    }
    return nullptr;
}

} // namespace

void usbCardScreenshots()
{
    TessaryFamily family;
    family.start();
    QElapsedTimer clock;
    clock.start();
    while (!firstUsbUnit(family) && clock.elapsed() < 2000)
        QTest::qWait(20);
    VisibleUSBTessary *device = firstUsbUnit(family);
    if (!device) {
        std::printf("screenshots: no unit on USB, so no USB card\n");
        return;
    }
    UsbHostWindow window;
    auto *card = new TessaryProductCard(device, &family, &window);
    window.show();
    card->show();
    Screenshots::settle();
    Screenshots::showConfigureTab(card);
    Screenshots::save(
        &window, QStringLiteral("Product card"), QStringLiteral("Card-configure-usb"),
        QStringLiteral("Configure over USB: network settings and serial protocol from the unit, no label-set menu"));
    // Over USB a unit can be moved between DHCP and a static address.
    if (ConfigurationSettings *configure = card->settingsPage()->configurationSettings()) {
        if (QButtonGroup *choice = configure->ipSettingGroup()) {
            choice->button(0)->click();
            if (auto *scroll = configure->findChild<QScrollArea *>())
                scroll->ensureWidgetVisible(configure->gatewayEdit());
            Screenshots::settle();
            Screenshots::save(&window, QStringLiteral("Product card"), QStringLiteral("Card-usb-dhcp"),
                              QStringLiteral("Over USB: DHCP or a static address, the fields showing the addresses "
                                             "in use under DHCP"));
        }
    }
    delete card;
}
