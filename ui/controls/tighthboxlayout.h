#pragma once

#include <QHBoxLayout>

// A horizontal box layout without spacing or margins.
class TightHBoxLayout : public QHBoxLayout {
public:
    TightHBoxLayout() { tighten(); }
    explicit TightHBoxLayout(QWidget *parent) : QHBoxLayout(parent) { tighten(); }

private:
    void tighten()
    {
        setSpacing(0);
        setContentsMargins(0, 0, 0, 0);
    }
};
