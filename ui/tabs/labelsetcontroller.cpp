/*
 * Saves the labels of the source and view tabs to a text file, loads them back and resets them. A
 * menu choice opens a non-blocking file dialog, and its accepted() signal leads to
 * onFileSelected(), which saves or loads according to m_dialogLoads and then remembers the folder.
 * Loading changes the rows of the tabs and sends nothing to the unit itself. Either tab may be
 * missing, so tabFor() can return null. Results and failures go through report(), which keeps one
 * message on screen at a time.
 */
#include "labelsetcontroller.h"

#include "cardpushbutton.h"
#include "commondialog.h"
#include "groupcontroller.h"
#include "labelsetfit.h"
#include "labelsettings.h"
#include "tessaryconnection.h"
#include "tessarymodel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

using namespace Patchora;

namespace {

// Each call opens the same store under the same two names. QSettings cannot be copied, so the
// object has to be built in the return statement itself.
QSettings settingsStore()
{
    return QSettings(QStringLiteral("Corvantide Design"), QStringLiteral("Tessary Setup"));
}

} // namespace

LabelSetController::LabelSetController(QWidget *page, TessaryConnection *connection, LabelSettings *sources,
                                       LabelSettings *views)
    : QObject(page)
    , m_page(page)
    , m_connection(connection)
    , m_sources(sources)
    , m_views(views)
{
}

LabelSetController::~LabelSetController()
{
    // Rejecting closes the dialog without accepted(), so no file is read or written during
    // destruction.
    if (m_dialog) {
        m_dialog->reject();
        delete m_dialog;
    }
    // The message belongs to the window, not to the page, so destroying the page would not remove
    // it.
    delete m_problem;
}

QString LabelSetController::folderKey()
{
    return QStringLiteral("settingsPath");
}

QString LabelSetController::storedFolder()
{
    return settingsStore().value(folderKey()).toString();
}

void LabelSetController::onMenuOption(int tag)
{
    switch (tag) {
    case SaveLabelSet:
        openLabelSetDialog(false);
        break;
    case LoadLabelSet:
        openLabelSetDialog(true);
        break;
    case ResetLabels:
        resetLabels();
        break;
    default:
        break;
    }
}

QString LabelSetController::firstFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the system names no documents folder or the named one
    // does not exist.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void LabelSetController::openLabelSetDialog(bool load)
{
    // The first time: the documents folder, not wherever the program was started.
    QString folder = storedFolder();
    if (folder.isEmpty())
        folder = firstFolder();
    delete m_dialog;
    m_dialog = new QFileDialog(m_page, QString(), folder, tr("Tessary Label Set (*.txt)"));
    // Kept in a member because show() returns at once, and the choice is needed again when the
    // user accepts the dialog.
    m_dialogLoads = load;
    if (load) {
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setDefaultSuffix(QStringLiteral("txt"));
        // Named after the unit, without characters a file name cannot hold.
        QString name = m_connection->name().trimmed();
        // For example, "Studio A/B: 1" becomes "Studio A_B_ 1".
        name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
        // A leading dot would make the file hidden on Unix-like systems, so such a name is
        // replaced as an empty one is.
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
            name = tr("Label set");
        // The ending is added here because the default suffix applies only to a name without one:
        // "Rack 1.2" would count as already having the suffix "2".
        m_dialog->selectFile(name + QStringLiteral(".txt"));
    }
    m_dialog->setWindowTitle(load ? tr("Load Label Set") : tr("Save Label Set"));
    connect(m_dialog, &QFileDialog::accepted, this, &LabelSetController::onFileSelected);
    // Application-modal but not blocking: the answer arrives through accepted().
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->show();
}

void LabelSetController::onFileSelected()
{
    if (!m_dialog)
        return;
    const QStringList files = m_dialog->selectedFiles();
    // The dialog is still emitting accepted() at this point, so it is deleted later from the event
    // loop rather than at once. The selected files are read before that.
    m_dialog->deleteLater();
    m_dialog = nullptr;
    const QString path = files.isEmpty() ? QString() : files.first();
    if (path.isEmpty())
        return;
    const bool handled = m_dialogLoads ? loadLabelSet(path) : saveLabelSet(path);
    // The next dialog starts here, whether or not this file could be used.
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    // canonicalPath() is empty for a folder that does not exist, and the stored folder then stays
    // as it was.
    if (folder.isEmpty())
        return;
    QSettings store = settingsStore();
    store.setValue(folderKey(), folder);
    // Writes the value out now, so that the status tested next reflects a failed write.
    store.sync();
    // Told only when the file itself went well: its own failure matters more.
    if (store.status() != QSettings::NoError && handled) {
        report(tr("Folder not remembered"),
               tr("The settings cannot be written to \"%1\", so the next label-set dialog will not start in "
                  "this folder.")
                   .arg(QDir::toNativeSeparators(store.fileName())));
    }
}

LabelSettings *LabelSetController::tabFor(PortGroup group) const
{
    if (group == Input)
        return m_sources;
    if (group == Output)
        return m_views;
    return nullptr;
}

bool LabelSetController::saveLabelSet(const QString &path)
{
    QList<LabelSetRecord> records;
    for (PortGroup group : {Input, Output}) {
        const LabelSettings *tab = tabFor(group);
        if (!tab)
            continue;
        for (int i = 0; i < m_connection->portCount(group); ++i) {
            // The text comes from the tabs, not from the connection. Port numbers in the file
            // start at 1, so index 0 is written as 1. Empty labels are left out, which means that
            // loading the file later does not touch those rows.
            const QString text = tab->labelText(group, i);
            if (!text.isEmpty())
                records.append({group, i + 1, text});
        }
    }
    QString error;
    if (!LabelSetFile::save(path, records, &error)) {
        report(tr("Label set not saved"), tr("%1. Nothing was written.").arg(error));
        return false;
    }
    const QString file = QFileInfo(path).fileName();
    report(tr("Label set saved"), records.size() == 1
                                      ? tr("1 label was saved to \"%1\".").arg(file)
                                      : tr("%1 labels were saved to \"%2\".").arg(records.size()).arg(file));
    return true;
}

bool LabelSetController::loadLabelSet(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QString title = tr("Label set not loaded");
    LabelSetContents contents;
    QString error;
    if (!LabelSetFile::load(path, &contents, &error)) {
        report(title, tr("%1. Nothing was loaded.").arg(error));
        return false;
    }
    // Every line is checked before any row changes: a file with lines that
    // cannot be read or labels no unit takes changes nothing, and the message
    // names its first bad line. Labels for ports this unit lacks (a label set
    // of the other model) are left out and counted.
    QMap<int, QString> problems; // by line
    for (const LabelSetProblem &p : qAsConst(contents.problems))
        problems.insert(p.line, tr("Line %1 of \"%2\" cannot be read: %3.").arg(p.line).arg(name, p.reason));
    // The limits are the rows on the tabs, and a missing tab counts as 0. The loop that sets the
    // labels uses tabFor() without a null test, so it relies on the fit keeping no record for a
    // missing tab.
    const LabelSetFit fit = LabelSetFitting::fit(contents.records, labelledPorts(Input), labelledPorts(Output));
    for (const LabelSetRecord &r : fit.fitting) {
        const QString problem = TessaryModel::textProblem(r.label, TessaryModel::MaxLabelBytes, tr("its label"));
        if (!problem.isEmpty())
            problems.insert(r.line, tr("Line %1 of \"%2\" cannot be used: %3.").arg(r.line).arg(name, problem));
    }
    if (!problems.isEmpty()) {
        QString message = problems.first();
        if (problems.size() > 1)
            message += QLatin1Char(' ') + tr("%1 more lines cannot be used either.").arg(problems.size() - 1);
        report(title, message + QLatin1Char(' ') + tr("Nothing was loaded."));
        return false;
    }
    const QString model = TessaryModel::modelName(m_connection->modelId());
    // Nothing to set has two causes, told apart by leftOut: the file has labels, but for ports
    // outside this unit, or it has no labels at all.
    if (fit.fitting.isEmpty()) {
        report(title,
               fit.leftOut > 0
                   ? tr("None of the labels in \"%1\" is for a port this %2 has. Nothing was loaded.").arg(name, model)
                   : tr("\"%1\" holds no labels. Nothing was loaded.").arg(name));
        return false;
    }
    // Numbers in the file start at 1 and rows at 0, so number 1 sets row 0.
    for (const LabelSetRecord &r : fit.fitting)
        tabFor(r.group)->setLabel(r.group, r.number - 1, r.label);
    // A load that used every label shows no message; the changed rows are the answer.
    if (fit.leftOut > 0) {
        const QString loaded = fit.fitting.size() == 1
                                   ? tr("1 label of \"%1\" was loaded; press Save to send it to the unit.").arg(name)
                                   : tr("%1 labels of \"%2\" were loaded; press Save to send them to the unit.")
                                         .arg(fit.fitting.size())
                                         .arg(name);
        report(tr("Label set loaded"), loaded + QLatin1Char(' ') + LabelSetFitting::leftOutSentence(fit, model));
    }
    return true;
}

// Gives 0 when the tab or its controller does not exist, so the fit has no rows to offer for that
// group.
int LabelSetController::labelledPorts(PortGroup group) const
{
    const LabelSettings *tab = tabFor(group);
    return tab && tab->controller() ? tab->controller()->rowCount() : 0;
}

void LabelSetController::resetLabels()
{
    if (m_sources)
        m_sources->resetLabels();
    if (m_views)
        m_views->resetLabels();
}

void LabelSetController::report(const QString &title, const QString &message)
{
    // Emitted before the dialog is built, so listeners get the text whatever happens to the
    // dialog. The previous message is then deleted, which means a second report replaces the
    // first.
    emit problemReported(title, message);
    delete m_problem;
    // Over the whole window: a child of the page would be clipped to the page.
    m_problem = new CommonDialog(m_page->window());
    m_problem->setTitleAndMessage(title, message);
    m_problem->showClose(tr("Close"));
    // The dialog is the sender of closeClicked, so it is deleted from the event loop and not
    // inside its own signal.
    connect(m_problem, &CommonDialog::closeClicked, m_problem, &QObject::deleteLater);
    m_problem->show();
    m_problem->raise();
    m_problem->closeButton()->setFocus();
}
