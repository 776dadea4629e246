#pragma once
// The dry run of "Apply Settings…" for review: per unit, what would change key
// by key ("Input 3: Camera 3 → Replay"), what is left out and why, and the
// units that could not be read; Apply sends it to the units with changes.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class UnitRun;

class SettingsReview : public QDialog {
    Q_OBJECT
public:
    // `dryRun` is a run of ApplySettingsJobs in dry-run mode, ended.
    SettingsReview(const QString &fileName, UnitRun *dryRun, QWidget *parent = nullptr);

    QTreeWidget *tree() const { return m_tree; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *applyButton() const { return m_apply; }
    // The review as text, one unit and its lines after another.
    QString text() const;

private:
    QLabel *m_summary;
    QTreeWidget *m_tree;
    QPushButton *m_apply;
};
