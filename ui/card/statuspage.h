#pragma once

#include <QWidget>

// One page of a product card below its header: the status pages and the
// settings page share its rounded bottom.
class StatusPage : public QWidget {
    Q_OBJECT
public:
    explicit StatusPage(QWidget *parent = nullptr);
};
