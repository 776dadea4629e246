#pragma once

#include <QVBoxLayout>

// A vertical box layout without spacing or margins.
class TightVBoxLayout : public QVBoxLayout {
public:
    TightVBoxLayout() { tighten(); }
    explicit TightVBoxLayout(QWidget *parent) : QVBoxLayout(parent) { tighten(); }

private:
    void tighten()
    {
        setSpacing(0);
        setContentsMargins(0, 0, 0, 0);
    }
};
