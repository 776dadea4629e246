/*
 * Shows the connection-lost message with a Close button once the state is 0; every other state
 * changes nothing.
 */
#include "connectionlostdialog.h"

ConnectionLostDialog::ConnectionLostDialog(QWidget *parent)
    : CommonDialog(parent)
{
}

void ConnectionLostDialog::setState(int state)
{
    if (state != 0)
        return;
    setTitleAndMessage(tr("Connection lost"), tr("USB cable disconnected or the device is in an invalid state"));
    showClose(tr("Close"));
}
