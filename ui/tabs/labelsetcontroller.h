#pragma once

#include "commondialog.h"
#include "labelsetfile.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class LabelSettings;
class QWidget;
class TessaryConnection;

// The label-set entries of a Tessary card's menu: saves what the label tabs
// show (edits not yet on the unit included) to a file, loads a file into
// their rows (the unit gets them on Save) and resets the rows. The file
// dialog starts in the folder of the last label set, kept in the settings store.
class LabelSetController : public QObject {
    Q_OBJECT
public:
    enum MenuTag { SaveLabelSet = 0, LoadLabelSet = 1, ResetLabels = 2 };

    // `sources` and `views` may be null when the unit has no such tab.
    LabelSetController(QWidget *page, TessaryConnection *connection, LabelSettings *sources, LabelSettings *views);
    ~LabelSetController() override;

    void openLabelSetDialog(bool load);
    // Each says in an overlay over the card what went wrong, and returns false.
    bool saveLabelSet(const QString &path);
    bool loadLabelSet(const QString &path);
    void resetLabels();

    QFileDialog *fileDialog() const { return m_dialog; }
    // The overlay telling the last failure, until it is closed.
    CommonDialog *problemDialog() const { return m_problem; }

    // The settings-store key of the folder of the last label set.
    static QString folderKey();
    static QString storedFolder();
    // Where the first dialog opens: the documents folder, or home without one.
    static QString firstFolder();

signals:
    // A file could not be used; the message is what the overlay shows.
    void problemReported(const QString &title, const QString &message);

public slots:
    void onMenuOption(int tag);
    void onFileSelected();

private:
    LabelSettings *tabFor(Patchora::PortGroup group) const;
    // The ports of a group that take labels on this card, 0 for a group without.
    int labelledPorts(Patchora::PortGroup group) const;
    void report(const QString &title, const QString &message);

    QWidget *m_page;
    TessaryConnection *m_connection;
    LabelSettings *m_sources;
    LabelSettings *m_views;
    QPointer<QFileDialog> m_dialog;
    bool m_dialogLoads = false;
    QPointer<CommonDialog> m_problem;
};
