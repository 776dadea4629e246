#pragma once

#include "settingspage.h"
#include "visibledevice.h"

#include <QMap>
#include <QStringList>
#include <QVariantMap>

class ConfigurationSettings;
class LabelSetController;
class QFileDialog;
class TessaryConnection;
class TessarySettingsTab;
class UpdateFromFileController;

// The settings page of a Tessary card: the tabs the unit's access masks
// allow, and Save and Cancel that end once the unit has acknowledged what
// was sent. Edits the unit refused or never received are reported instead
// of closing the page.
class TessarySettingsPage : public SettingsPage {
    Q_OBJECT
public:
    enum MenuOption { SaveLabelSet = 0, LoadLabelSet = 1, ResetLabels = 2, UpdateFromFile = 3 };

    TessarySettingsPage(TessaryConnection *connection, VisibleDevice *device, QWidget *parent = nullptr);
    ~TessarySettingsPage() override;

    TessaryConnection *connection() const { return m_connection; }
    ConfigurationSettings *configurationSettings() const { return m_configure; }
    LabelSetController *labelSetController() const { return m_labelSets; }
    // "Update from File…", for a unit that takes network updates; null otherwise.
    UpdateFromFileController *updateFromFile() const { return m_updateFromFile; }
    // Every tab in the order of the tab row, the order edits are applied in.
    const QList<TessarySettingsTab *> &settingsTabs() const { return m_tabs; }
    // Save or Cancel was pressed and the unit has not yet acknowledged everything.
    bool isSending() const { return m_sending; }

    // Unsaved input of every tab, keyed by tab title, and back.
    QMap<QString, QVariantMap> pendingEdits() const;
    void restorePendingEdits(const QMap<QString, QVariantMap> &edits);

    // The words for the edits that did not reach the unit, empty when all did.
    QString undeliveredEditsText() const;

signals:
    void settingsSaved(VisibleDevice *device);
    void firmwareUpdateSignal();
    // The user confirmed an update from this package file, checked for the unit.
    void firmwareUpdateFromFileSignal(const QString &packageFile);
    // Save or Cancel ended with edits the unit refused or never received; the
    // page stays open with the user's values and the link is closed.
    void changesNotSaved(QString message);

public slots:
    void onTabSettingsStatusChange() override;
    void onCancelPressed() override;
    void onSavePressed() override;
    void onAllChangesSent();
    void onMenuOption(int tag);
    void onFileSelected();
    void onChangeRefused(QString block);
    void onChangesDiscarded(int blocks);

protected:
    // Adds a tab: its settingsSaved is forwarded; its edits are applied on
    // Save and reverted on Cancel in the order the tabs were added.
    template <class Tab>
    Tab *addSettingsTab(Tab *tab, const QString &title)
    {
        addTessaryTab(tab, title);
        return tab;
    }

private:
    void addTessaryTab(TessarySettingsTab *tab, const QString &title);
    void sendChanges(bool save);
    void lockFooter();

    TessaryConnection *m_connection;
    VisibleDevice *m_device;
    QList<TessarySettingsTab *> m_tabs;
    QStringList m_titles;
    TessarySettingsTab *m_sources = nullptr;
    TessarySettingsTab *m_views = nullptr;
    TessarySettingsTab *m_videoOutput = nullptr;
    ConfigurationSettings *m_configure = nullptr;
    LabelSetController *m_labelSets = nullptr;
    UpdateFromFileController *m_updateFromFile = nullptr;
    QFileDialog *m_fileDialog = nullptr;
    bool m_fileDialogSaves = false;

    bool m_sending = false;
    bool m_footerLocked = false;
    QStringList m_refused; // what the unit refused, in the user's words
    int m_discarded = 0;   // blocks of edits the unit never received
};
