#pragma once

#include <QLineEdit>

// The line edit of the main window's dialogs (the address field).
class MainWindowDialogLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MainWindowDialogLineEdit(QWidget *parent = nullptr);

public slots:
    void onReturnPressed();
};
