/*
 * Fills the inherited dialog with a fixed notice and a single Close button once UnitGone is set.
 */
#include "connectionlostdialog.h"

ConnectionLostDialog::ConnectionLostDialog(QWidget *parent) : CommonDialog(parent) {}

void ConnectionLostDialog::setState(State state)
{
    if (state != UnitGone)
        return;
    setTitleAndMessage(tr("Connection lost"), tr("USB cable disconnected or the device is in an invalid state"));
    showClose(tr("Close"));
}
