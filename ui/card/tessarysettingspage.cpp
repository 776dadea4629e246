/*
 * Fills the settings page with the tabs and menu options a unit's access allows, and sees Save and
 * Cancel through to their end. Both lock the footer, let each tab apply or revert, and then wait
 * for the connection to report that everything was sent. Refused and lost changes are gathered
 * meanwhile; the page then either asks to be closed or reports what was not saved. Unsaved edits
 * can be read out and put back by tab title, so they survive a rebuild of the page.
 */
#include "tessarysettingspage.h"

#include "cardfooter.h"
#include "cardpushbutton.h"
#include "configurationsettings.h"
#include "flatimagebutton.h"
#include "labelsetcontroller.h"
#include "labelsettings.h"
#include "tessaryconnection.h"
#include "tessaryproducts.h"
#include "updatefromfilecontroller.h"
#include "videooutputsettings.h"
#include "visibledevice.h"
#include "visibletessary.h"

#include <QFileDialog>

namespace {

// What a refused block of the control protocol changes, in the user's words.
QString editOfBlock(const QString &header)
{
    // The words are only marked for translation here and translated when looked up. Headers must
    // match exactly, colon included: "INPUT LABELS:" gives "the source labels", while a header not
    // in the table gives "some of the settings".
    static const struct {
        const char *header;
        const char *words;
    } blocks[] = {
        {"PATCHORA DEVICE:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the unit's name")},
        {"INPUT LABELS:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the source labels")},
        {"OUTPUT LABELS:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the view labels")},
        {"VIDEO OUTPUT LOCKS:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the view locks")},
        {"VIDEO OUTPUT ROUTING:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the audio or solo source")},
        {"CONFIGURATION:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the video output settings")},
        {"SERIAL PORT DIRECTIONS:", QT_TRANSLATE_NOOP("TessarySettingsPage", "the serial port directions")},
    };
    for (const auto &block : blocks) {
        if (header == QLatin1String(block.header))
            return TessarySettingsPage::tr(block.words);
    }
    return TessarySettingsPage::tr("some of the settings");
}

} // namespace

TessarySettingsPage::TessarySettingsPage(TessaryConnection *connection, VisibleDevice *device, QWidget *parent)
    : SettingsPage(parent)
    , m_connection(connection)
    , m_device(device)
{
    // The tabs, in the order of the tab row.
    LabelSettings *sources = nullptr;
    // Stays null, like sources, when the unit gives no access to those labels and the tab is left
    // out.
    LabelSettings *views = nullptr;
    if (connection->inputLabelAccess() != 0)
        m_sources = sources = addSettingsTab(new LabelSettings(connection, Patchora::Input), tr("Sources"));
    if (connection->outputLabelAccess() != 0)
        m_views = views = addSettingsTab(new LabelSettings(connection, Patchora::Output), tr("Views"));
    m_videoOutput = addSettingsTab(new VideoOutputSettings(connection), tr("Video Output"));
    // Made after both label tabs, since it is handed their pointers, either of which may be null.
    m_labelSets = new LabelSetController(this, connection, sources, views);
    m_configure = addSettingsTab(new ConfigurationSettings(connection), tr("Configure"));
    connect(m_configure, &ConfigurationSettings::firmwareUpdateSignal, this,
            &TessarySettingsPage::firmwareUpdateSignal);

    // Access values are bit masks of channels. With a channel of 2, output access 1 and input
    // access 2 give 2 & 3 = 2, so the menu is there; with input access 0 it would be 2 & 1 = 0 and
    // no label options.
    const bool labelMenu =
        (connection->accessChannel() & (connection->outputLabelAccess() | connection->inputLabelAccess())) != 0;
    // A package file the user has can be used without copying it anywhere:
    // for a unit updated over the network.
    const auto *tessary = dynamic_cast<VisibleTessary *>(device);
    // True only when the cast succeeded, which is why the block below can use tessary without
    // testing it.
    const bool fromFile = tessary && connection->modelId() == Patchora::ModelTessary16
                          && connection->accessChannel() == TessaryConnection::NetworkAccess;
    footer()->setMenuButtonVisible(labelMenu || fromFile);
    if (labelMenu) {
        addMenuOption(tr("Save Label Set"), SaveLabelSet);
        addMenuOption(tr("Load Label Set"), LoadLabelSet);
        addMenuOption(tr("Reset Labels"), ResetLabels);
    }
    if (fromFile) {
        m_updateFromFile = new UpdateFromFileController(this, uint16_t(connection->productId()),
                                                        tessary->internalVersion(), tessary->releaseVersion());
        connect(m_updateFromFile, &UpdateFromFileController::updateConfirmed, this,
                &TessarySettingsPage::firmwareUpdateFromFileSignal);
        addMenuOption(tr("Update from File…"), UpdateFromFile);
    }
    if (labelMenu || fromFile)
        connect(this, &SettingsPage::menuOptionPressed, this, &TessarySettingsPage::onMenuOption);

    // Refusals and losses can come at any time (some tabs write as the user
    // edits); they are told when Save or Cancel ends.
    connect(connection, &TessaryConnection::changeRefusedSignal, this, &TessarySettingsPage::onChangeRefused);
    connect(connection, &TessaryConnection::changesDiscardedSignal, this, &TessarySettingsPage::onChangesDiscarded);
}

TessarySettingsPage::~TessarySettingsPage()
{
    if (m_fileDialog) {
        m_fileDialog->reject();
        delete m_fileDialog;
    }
}

void TessarySettingsPage::addTessaryTab(TessarySettingsTab *tab, const QString &title)
{
    tab->setDevice(m_device);
    connect(tab, &TessarySettingsTab::settingsSaved, this, &TessarySettingsPage::settingsSaved);
    // The two lists run in parallel: a tab and its title share an index. Titles are also the keys
    // of pending edits, so they must differ from one another and be the same on a rebuilt page.
    m_tabs.append(tab);
    m_titles.append(title);
    addTab(tab, title);
}

void TessarySettingsPage::lockFooter()
{
    // Once Save or Cancel was pressed the page only waits for its end: it
    // closes, or it is replaced after the user read why not.
    m_footerLocked = true;
    footer()->saveButton()->setEnabled(false);
    footer()->cancelButton()->setEnabled(false);
    footer()->settingsButton()->setEnabled(false);
}

void TessarySettingsPage::onTabSettingsStatusChange()
{
    // Applying or reverting can make a tab report its status, which would enable Save and Cancel
    // again in the middle of sending.
    if (!m_footerLocked)
        SettingsPage::onTabSettingsStatusChange();
}

void TessarySettingsPage::onSavePressed()
{
    sendChanges(true);
}

void TessarySettingsPage::onCancelPressed()
{
    sendChanges(false);
}

void TessarySettingsPage::sendChanges(bool save)
{
    // One run at a time: a second press must not apply or revert the tabs again while the first is
    // being sent.
    if (m_sending)
        return;
    m_sending = true;
    // A line edit being edited finishes its edit before the values are read.
    footer()->setFocus(Qt::OtherFocusReason);
    lockFooter();
    // Connected only for the length of a Save or Cancel, so the end of a write made while the user
    // edits does not close the page. It comes before sendChanges in case the signal is sent during
    // that call.
    connect(m_connection, &TessaryConnection::allChangesSent, this, &TessarySettingsPage::onAllChangesSent,
            Qt::UniqueConnection);
    for (TessarySettingsTab *tab : m_tabs) {
        if (save)
            tab->applyChanges();
        else
            tab->revertChanges();
    }
    m_connection->sendChanges();
}

void TessarySettingsPage::onAllChangesSent()
{
    disconnect(m_connection, &TessaryConnection::allChangesSent, this, &TessarySettingsPage::onAllChangesSent);
    // Cleared before either signal goes out, because their listeners may drop this page or close
    // the card.
    m_sending = false;
    const QString problem = undeliveredEditsText();
    if (problem.isEmpty()) {
        emit closePage();
        return;
    }
    // The text is already built, so the records can be emptied and the same loss is not told
    // twice.
    m_refused.clear();
    m_discarded = 0;
    emit changesNotSaved(problem);
}

QString TessarySettingsPage::undeliveredEditsText() const
{
    QStringList sentences;
    // Refused input and output label blocks give "The unit refused the change of the source
    // labels, the view labels." The count of lost blocks is not shown, only that there were some.
    if (!m_refused.isEmpty())
        sentences << tr("The unit refused the change of %1.").arg(m_refused.join(tr(", ")));
    if (m_discarded > 0)
        sentences << tr("The unit did not confirm all of the changes: the connection to it was lost.");
    return sentences.join(QLatin1Char(' '));
}

void TessarySettingsPage::onChangeRefused(QString block)
{
    const QString words = editOfBlock(block);
    // Compared by words and not by header, so two different unknown blocks are named once, as
    // "some of the settings".
    if (!m_refused.contains(words))
        m_refused.append(words);
}

void TessarySettingsPage::onChangesDiscarded(int blocks)
{
    m_discarded += blocks;
}

QMap<QString, QVariantMap> TessarySettingsPage::pendingEdits() const
{
    QMap<QString, QVariantMap> edits;
    for (int i = 0; i < m_tabs.size(); ++i) {
        const QVariantMap tabEdits = m_tabs.at(i)->pendingEdits();
        // Tabs without edits leave no entry, so an empty map means that nothing is waiting to be
        // saved.
        if (!tabEdits.isEmpty())
            edits.insert(m_titles.at(i), tabEdits);
    }
    return edits;
}

void TessarySettingsPage::restorePendingEdits(const QMap<QString, QVariantMap> &edits)
{
    for (int i = 0; i < m_tabs.size(); ++i) {
        // Matched by title and not by index, because the label tabs can be absent and shift the
        // others. Edits for a tab this page does not have are passed over.
        const auto it = edits.constFind(m_titles.at(i));
        if (it != edits.constEnd())
            m_tabs.at(i)->restorePendingEdits(it.value());
    }
}

void TessarySettingsPage::onMenuOption(int tag)
{
    if (tag == UpdateFromFile) {
        if (m_updateFromFile)
            m_updateFromFile->choose();
        return;
    }
    // The label-set file dialog and the label reset live with the label tabs.
    m_labelSets->onMenuOption(tag);
}

void TessarySettingsPage::onFileSelected()
{
    m_labelSets->onFileSelected();
}
