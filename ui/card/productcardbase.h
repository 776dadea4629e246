#pragma once

#include <QFrame>

// A card laid over a whole window: a translucent veil with a white, rounded
// body of fixed width centred on it, following the window's size. It deletes
// itself when closed.
class ProductCardBase : public QFrame {
    Q_OBJECT
public:
    static constexpr int BodyWidth = 620;
    static constexpr int BodyMargin = 20;

    // The card lies over the top-level window of `widget`.
    explicit ProductCardBase(QWidget *widget);

    QWidget *mainWindow() const { return m_window; }
    QFrame *body() const { return m_body; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();

    QWidget *m_window;
    QFrame *m_body;
};
