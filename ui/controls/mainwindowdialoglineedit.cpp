/*
 * Styles a line edit of fixed height and makes Return move the focus on to the next widget, as Tab
 * would.
 */
#include "mainwindowdialoglineedit.h"

#include "fontstyle.h"
#include "lineeditstyle.h"

MainWindowDialogLineEdit::MainWindowDialogLineEdit(QWidget *parent) : QLineEdit(parent)
{
    LineEditStyle::apply(this, 2);
    setFont(fontForStyle(Semibold13));
    setFixedHeight(33);
    connect(this, &QLineEdit::returnPressed, this, &MainWindowDialogLineEdit::onReturnPressed);
}

void MainWindowDialogLineEdit::onReturnPressed()
{
    focusNextChild();
}
