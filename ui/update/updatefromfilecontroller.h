#pragma once
// "Update from File…" of a card: the user picks a firmware package file; it
// is read and checked for the unit's model before anything is sent, and the
// version verdict against what the unit runs is shown before the user
// confirms. Only a confirmed, usable package reaches updateConfirmed().

#include "firmwareverdict.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class UpdateFromFileController : public QObject {
    Q_OBJECT
public:
    // productId: the unit's model; internal and release: what the unit runs.
    UpdateFromFileController(QWidget *page, uint16_t productId, const QString &internal, const QString &release);
    ~UpdateFromFileController() override;

    // Opens the file dialog (not blocking; the answer comes by signal).
    void choose();
    // Checks a file as if it had been picked.
    void fileChosen(const QString &path);

    QFileDialog *fileDialog() const { return m_fileDialog; }
    // The question or the notice shown about the last file, if any.
    QMessageBox *messageBox() const { return m_box; }

    // What the user is told of a package for this unit, and whether it may be written.
    struct Assessment {
        bool usable = false; // a package for this model that may be offered
        FirmwareVerdict verdict = FirmwareVerdict::Unknown;
        QString text;
    };
    Assessment assess(const QString &path) const;

signals:
    void updateConfirmed(const QString &path);

private:
    void show(const Assessment &assessment, const QString &path);

    QWidget *m_page;
    uint16_t m_productId;
    QString m_internal;
    QString m_release;
    QPointer<QFileDialog> m_fileDialog;
    QPointer<QMessageBox> m_box;
};
