#pragma once

#include <QLabel>

// A label whose text, when too long for it, ends in an ellipsis at its right edge.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

    // True when the text is wider than the contents rectangle.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
