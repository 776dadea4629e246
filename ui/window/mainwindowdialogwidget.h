#pragma once

#include <QFrame>

class CardPushButton;
class QVBoxLayout;

// The base of every dialog content of the main window: the subclass's
// content above a right-aligned strip with a close and an accept button.
class MainWindowDialogWidget : public QFrame {
    Q_OBJECT
public:
    explicit MainWindowDialogWidget(QWidget *parent = nullptr);

    // Called each time the dialog is about to be shown.
    virtual void prepareToShow() {}

    void setAddEnabled(bool enabled);
    CardPushButton *addButton() const { return m_addButton; }
    CardPushButton *closeButton() const { return m_closeButton; }

signals:
    void closePressed();

public slots:
    void onAddPressed();
    void onClosePressed();

protected:
    // Lays out the content with the two buttons; subclasses call it once.
    void build(const QString &addText, const QString &closeText);
    virtual void addContent(QVBoxLayout *layout) = 0;
    virtual void addAction() { emit closePressed(); }
    virtual void closeAction() { emit closePressed(); }

private:
    CardPushButton *m_addButton = nullptr;
    CardPushButton *m_closeButton = nullptr;
};
