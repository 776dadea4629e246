/*
 * Turns each update state into texts and buttons, and counts the dialogs of the process that show
 * an update under way. setState is the one place that moves the state, and it adjusts the shared
 * count by comparing the old state with the new one. The destructor takes a dialog that is still
 * updating out of the count.
 */
#include "firmwareupdatedialog.h"

namespace {
int g_inProgress = 0;

// Restarting counts as under way although its title already says the update is complete.
bool underWay(int state)
{
    return state == FirmwareUpdateDialog::Updating || state == FirmwareUpdateDialog::Restarting
           || state == FirmwareUpdateDialog::UpdatingOverNetwork;
}
} // namespace

FirmwareUpdateDialog::FirmwareUpdateDialog(QWidget *parent) : CommonDialog(parent) {}

FirmwareUpdateDialog::~FirmwareUpdateDialog()
{
    // A dialog destroyed in the middle of an update would otherwise leave the count above zero for
    // the rest of the process.
    if (underWay(m_state))
        --g_inProgress;
}

int FirmwareUpdateDialog::updatesInProgress()
{
    return g_inProgress;
}

void FirmwareUpdateDialog::setState(State state)
{
    switch (state) {
    case UpdateOffered:
        setTitleAndMessage(tr("Your Tessary can have a software update"),
                           tr("You can update this Tessary to use the latest software version.\n"
                              "You will still be able to use the Tessary if you do not update."));
        showYesNo(tr("Cancel"), tr("Update"));
        break;
    case UpdateNeeded:
        setTitleAndMessage(tr("Your Tessary needs a software update"),
                           tr("Updating to the latest software makes sure you have\n"
                              "the latest features and only takes a minute."));
        showYesNo(tr("Cancel"), tr("Update"));
        break;
    case Updating:
        setTitleAndMessage(tr("Updating your Tessary..."),
                           tr("Do not unplug this Tessary\nwhile the update is in progress."));
        showProgress();
        break;
    case UpdatingOverNetwork:
        setTitleAndMessage(tr("Updating your Tessary..."),
                           tr("Keep this Tessary switched on and connected to the network\n"
                              "while the update is in progress."));
        showProgress();
        break;
    case WrittenNotBack:
        setTitleAndMessage(tr("Software written, Tessary not back yet"),
                           tr("The new software was written to your Tessary and it restarted,\n"
                              "but it has not been seen on the network since. It may still be starting\n"
                              "or may have a new address; it shows in the list when it is back."));
        showClose(tr("Done"));
        break;
    case NotConfirmed:
        // The name is put into the text now, so setOtherDevice has to be called before this state
        // is set; an empty name reads as "another device".
        setSingleMessage(tr("The update is not confirmed: %1 answered in place of your Tessary.")
                             .arg(m_otherDevice.isEmpty() ? tr("another device") : m_otherDevice));
        showClose(tr("Done"));
        break;
    case Complete:
        setTitleAndMessage(tr("Software update is complete"),
                           tr("Your Tessary has been updated to the latest\nsoftware and is ready to use."));
        showClose(tr("Done"));
        break;
    case Failed:
        setSingleMessage(tr("Updating the Tessary software failed."));
        showClose(tr("Done"));
        break;
    case Restarting:
        setTitleAndMessage(tr("Software update is complete"),
                           tr("Your Tessary has been updated to the latest\nsoftware and is restarting."));
        showBusy();
        break;
    default:
        // Leaves before the count and m_state are touched, so an unknown value keeps the dialog as
        // it was.
        return;
    }
    // Adds only the difference between the states: UpdateNeeded to Updating gives 1 - 0 = 1,
    // Updating to Restarting 1 - 1 = 0, and Restarting to Complete 0 - 1 = -1. It must run before
    // m_state is overwritten.
    g_inProgress += int(underWay(state)) - int(underWay(m_state));
    m_state = state;
}
