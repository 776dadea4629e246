#pragma once
// The "Units" menu of the window and the list's context menu: what can be
// done to the units selected in the list (or the gallery's unit) at once,
// each action a run whose rows the results panel shows. It also keeps the
// remembered units and asks before the window closes during a run.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

class AdminUtilityWindow;
class QDialog;
class DeviceListView;
class QAction;
class QMenu;
class QTreeView;

class RememberedUnits;
class ResultsPanel;
class UnitJob;
class UnitRun;
class VisibleDevice;

class UnitsMenu : public QObject {
    Q_OBJECT
public:
    // Label sets go to this many units at once.
    static constexpr int LabelSetUnitsAtOnce = 8;

    explicit UnitsMenu(AdminUtilityWindow *window);

    QMenu *menu() const { return m_menu; }
    // The panel under the pages that shows a run, made at its first use.
    ResultsPanel *resultsPanel();
    RememberedUnits *remembered() const { return m_remembered; }
    QAction *openAction() const { return m_open; }
    QAction *showListAction() const { return m_showList; }
    QAction *selectAllAction() const { return m_selectAll; }
    QAction *loadLabelSetAction() const { return m_loadLabelSet; }
    QAction *saveSettingsAction() const { return m_saveSettings; }
    QAction *updateSoftwareAction() const { return m_updateSoftware; }
    QAction *applySettingsAction() const { return m_applySettings; }
    // The review of the last dry run, while it is open.
    QDialog *review() const { return m_review; }
    QAction *forgetAction() const { return m_forget; }
    QAction *askAgainAction() const { return m_askAgain; }
    // The message box of the last problem or question, while it is open.
    QMessageBox *messageBox() const { return m_message; }

    // The units the actions apply to: the list's selection in the order it
    // shows them while the list is the page, else the gallery's unit.
    QList<VisibleDevice *> selectedUnits() const;

    // The actions without their file dialogs, as the dialogs call them.
    // False (and a message) when the file cannot be used; nothing is sent then.
    bool loadLabelSet(const QString &path);
    // One document per unit into the folder, named after the unit; files that
    // exist are replaced only when the user says so.
    bool saveSettings(const QString &folder);
    // A settings document or fleet file: the dry run, then its review.
    bool applySettings(const QString &path);
    // The file a unit's settings go to in the folder ("Rack A-01.yaml").
    static QString documentFileName(const QString &unitName);
    // Each selected unit older than the package, one at a time, after the
    // user has agreed (`confirmed` skips the question); the others are listed
    // with the reason they are left out.
    void updateSoftware(bool confirmed = false);

public slots:
    void chooseLabelSet();
    void chooseSaveFolder();
    void chooseSettingsFile();
    void showContextMenu(const QPoint &position);
    void updateActions();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchListView(QTreeView *view);
    DeviceListView *listView() const;
    void startRun(const QString &title, const QList<UnitJob *> &jobs, int atOnce);
    void tell(const QString &title, const QString &text);
    void startSave(const QList<VisibleDevice *> &units, const QStringList &paths, bool replace);
    void review(const QString &fileName, UnitRun *dryRun);

    AdminUtilityWindow *m_window;
    QMenu *m_menu;
    QAction *m_showGallery;
    QAction *m_showList;
    QAction *m_open;
    QAction *m_selectAll;
    QAction *m_loadLabelSet;
    QAction *m_saveSettings;
    QAction *m_applySettings;
    QAction *m_updateSoftware;
    bool m_closeWhenDone = false;
    QPointer<QDialog> m_review;
    QAction *m_forget;
    QAction *m_askAgain;
    ResultsPanel *m_panel;
    RememberedUnits *m_remembered;
    QPointer<QMessageBox> m_message;
    bool m_closeConfirmed = false;
};
