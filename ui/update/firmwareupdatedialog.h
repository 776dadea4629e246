#pragma once

#include "commondialog.h"

// The overlay of a firmware update: the offer, the progress, the restart and
// the outcome, each a state that picks the texts and the buttons.
class FirmwareUpdateDialog : public CommonDialog {
    Q_OBJECT
public:
    enum State : int {
        // Not yet shown in any state.
        NoState = -1,
        UpdateOffered = 0,
        UpdateNeeded = 1,
        Updating = 2,
        Complete = 3,
        Failed = 4,
        Restarting = 5,
        // A network update in progress: no cable to unplug, but a link and power to keep.
        UpdatingOverNetwork = 6,
        // The unit took the new software and restarted, but has not been seen since.
        WrittenNotBack = 7,
        // Another device answered where the unit was expected (setOtherDevice).
        NotConfirmed = 8,
    };

    explicit FirmwareUpdateDialog(QWidget *parent);
    ~FirmwareUpdateDialog() override;

    // Dialogs of the process showing an update under way (updating or
    // restarting): while there is one, closing the window asks first.
    static int updatesInProgress();

    // Other values change nothing.
    void setState(State state);
    State state() const { return m_state; }
    // What answered in the unit's place, for NotConfirmed.
    void setOtherDevice(const QString &what) { m_otherDevice = what; }

private:
    State m_state = NoState;
    QString m_otherDevice;
};
