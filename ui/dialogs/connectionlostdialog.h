#pragma once

#include "commondialog.h"

// The notice a product card shows when its unit went away; its Close button
// closes the card, and the card takes it down itself if the unit comes back.
class ConnectionLostDialog : public CommonDialog {
    Q_OBJECT
public:
    explicit ConnectionLostDialog(QWidget *parent);

    enum State : int { UnitGone = 0 };

    // Other states change nothing.
    void setState(State state);
};
