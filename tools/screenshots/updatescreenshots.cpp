// The firmware update's dialog in each of its states, over a window that
// stands in for the main window, as the network update's flow shows them.

#include "screenshottool.h"

#include "firmwareupdatedialog.h"
#include "palette.h"

#include <QPainter>
#include <QWidget>

namespace {

// The window behind the overlay: its colour is all the dialog shows of it.
class BackdropWindow : public QWidget {
public:
    BackdropWindow() { resize(780, 680); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::Grey31);
        // Painted second so that it covers the top of the first fill: of the 680 rows, 76 end up
        // in Grey26 and the 604 below stay Grey31.
        p.fillRect(0, 0, width(), 76, Palette::Grey26);
    }
};

} // namespace

// Turns each row of the table into one picture, with a new window and dialog per row, so no state,
// progress or device text carries over from the shot before.
void updateScreenshots()
{
    struct Shot {
        FirmwareUpdateDialog::State state;
        // Percentage, passed on only for Updating and UpdatingOverNetwork; in the other rows the 0
        // is a filler that never reaches the dialog.
        int progress;
        // Becomes the picture's file name, so it has to differ even between rows that share a
        // state, as the two Updating rows do at 0 and 63. Name and caption are both read as
        // Latin-1, so a UTF-8 character beyond ASCII would come out garbled.
        const char *name;
        const char *caption;
    };
    const Shot shots[] = {
        {FirmwareUpdateDialog::UpdateOffered, 0, "FirmwareUpdate-0-offered", "State 0: an optional update offered"},
        {FirmwareUpdateDialog::UpdateNeeded, 0, "FirmwareUpdate-1-needed", "State 1: the unit needs an update (USB)"},
        {FirmwareUpdateDialog::Updating, 0, "FirmwareUpdate-2-starting", "State 2: updating, just started"},
        {FirmwareUpdateDialog::Updating, 63, "FirmwareUpdate-2-progress", "State 2: updating, 63 % done"},
        {FirmwareUpdateDialog::Restarting, 0, "FirmwareUpdate-5-restarting",
         "State 5: written, waiting for the unit to come back"},
        {FirmwareUpdateDialog::Complete, 0, "FirmwareUpdate-3-complete", "State 3: the unit is back and ready"},
        {FirmwareUpdateDialog::Failed, 0, "FirmwareUpdate-4-failed", "State 4: failed (a dropped link or a refusal)"},
        {FirmwareUpdateDialog::UpdatingOverNetwork, 63, "FirmwareUpdate-6-network",
         "Updating over the network, 63 % done"},
        {FirmwareUpdateDialog::WrittenNotBack, 0, "FirmwareUpdate-7-written-not-back",
         "Written, not back yet: the unit took the software but has not been seen since"},
        {FirmwareUpdateDialog::NotConfirmed, 0, "FirmwareUpdate-8-not-confirmed",
         "Not confirmed: another device answered in the unit's place"},
    };
    for (const Shot &shot : shots) {
        BackdropWindow window;
        // Declared after the window so that it is destroyed first; a parent that went first would
        // try to delete this stack object as its child.
        FirmwareUpdateDialog dialog(&window);
        dialog.setState(shot.state);
        if (shot.state == FirmwareUpdateDialog::NotConfirmed)
            dialog.setOtherDevice(QStringLiteral("Tessary 16 with unique id 0ddba11cafe0"));
        if (shot.state == FirmwareUpdateDialog::Updating || shot.state == FirmwareUpdateDialog::UpdatingOverNetwork)
            dialog.setProgress(shot.progress);
        window.show();
        dialog.show();
        dialog.raise();
        // Grabs the window rather than the dialog, so the backdrop is in the picture too.
        Screenshots::save(&window, QStringLiteral("Firmware update"), QString::fromLatin1(shot.name),
                          QString::fromLatin1(shot.caption));
    }
}
