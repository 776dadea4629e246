#include "firmwareupdatedialog.h"

namespace {
int g_inProgress = 0;

bool underWay(int state)
{
    return state == FirmwareUpdateDialog::Updating || state == FirmwareUpdateDialog::Restarting;
}
} // namespace

FirmwareUpdateDialog::FirmwareUpdateDialog(QWidget *parent) : CommonDialog(parent) {}

FirmwareUpdateDialog::~FirmwareUpdateDialog()
{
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
        return;
    }
    g_inProgress += int(underWay(state)) - int(underWay(m_state));
    m_state = state;
}
