#pragma once
// The results of a run over several units, one row per unit: waiting,
// working (with progress where there is one), done, unchanged, not started or
// failed with the sentence. It can cancel the run, copies its rows as text
// and stays until it is closed.

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;
class QTreeWidget;
class UnitRun;

class ResultsPanel : public QFrame {
    Q_OBJECT
public:
    enum Column { UnitColumn, AddressColumn, StateColumn, DetailColumn, ColumnCount };

    explicit ResultsPanel(QWidget *parent = nullptr);

    // Shows a run (the panel takes it; a previous, ended run goes).
    void setRun(UnitRun *run);
    UnitRun *run() const { return m_run; }
    bool isRunning() const;

    QTreeWidget *rows() const { return m_rows; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *closeButton() const { return m_close; }

    // The rows as the clipboard gets them: the selected ones, or all.
    QString copiedText() const;

public slots:
    void copyRows();
    void closePanel();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRow(int index);
    void updateSummary();

    QPointer<UnitRun> m_run;
    QLabel *m_summary;
    QTreeWidget *m_rows;
    QPushButton *m_cancel;
    QPushButton *m_copy;
    QPushButton *m_close;
};
