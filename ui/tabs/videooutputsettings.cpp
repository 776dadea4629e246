/*
 * Builds the form for one unit's video output and keeps it in step with the unit in both
 * directions. Signals of the connection reach the on...Changed slots, which set the widgets, while
 * the user's actions reach the ...ControlChanged slots, which write through writeChoice, writeBox
 * or writeTwoRowFormat. Those three take a snapshot of the unit's values before the first write,
 * and revertChanges sends it back on Cancel. The model and the access masks decide which rows
 * exist, so several control pointers can stay null for the life of the tab.
 */
#include "videooutputsettings.h"

#include "functionaldescription.h"
#include "settingscheckbox.h"
#include "settingscombobox.h"
#include "tessaryconnection.h"
#include "tessarymodel.h"

#include <QButtonGroup>
#include <functional>

using namespace Patchora;

namespace {

constexpr int ComboWidth = 240;

// How the 4-input model's formats read in the "Video Format:" list.
QString formatText(OutputFormat format)
{
    // These four need a spelling of their own; a format without a case here still gets the model's
    // general word.
    switch (format) {
    case Format1080i50:
        return QStringLiteral("1080i50");
    case Format1080i5994:
        return QStringLiteral("1080i59.94");
    case Format2160p25:
        return QStringLiteral("2160p25");
    case Format2160p2997:
        return QStringLiteral("2160p29.97");
    default:
        return TessaryModel::outputFormatWord(format);
    }
}

// There is no default case, so a value outside the four falls out of the switch and gives an empty
// path.
QString layoutPicture(LayoutId layout)
{
    switch (layout) {
    case Layout1x1:
        return QStringLiteral(":/View_1x1");
    case Layout2x2:
        return QStringLiteral(":/View_2x2");
    case Layout3x3:
        return QStringLiteral(":/View_3x3");
    case Layout4x4:
        return QStringLiteral(":/View_4x4");
    }
    return QString();
}

} // namespace

// Creates the rows first, fills them by calling the signal slots directly, and connects the
// connection's signals last.
VideoOutputSettings::VideoOutputSettings(TessaryConnection *connection, QWidget *parent)
    : TessarySettingsTab(connection, parent)
{
    TessaryConnection *c = connection;
    const int model = c->modelId();
    addSection(tr("Video Output"));
    if (model == ModelTessary16) {
        m_sixG =
            addRadioRow(tr("6G SDI:"), {{tr("Is output as 2160p29.97"), 1, {}}, {tr("Is output as 2160p25"), 0, {}}});
        // idClicked comes from a click and not from a button being checked in code, so showing the
        // unit's format in a row does not write it back.
        connect(m_sixG, &QButtonGroup::idClicked, this, &VideoOutputSettings::onFormatControlChanged);
        m_hd = addRadioRow(tr("HD SDI:"), {{tr("Is output as interlaced video"), 1, {}},
                                           {tr("Is output as progressive video"), 0, {}}});
        connect(m_hd, &QButtonGroup::idClicked, this, &VideoOutputSettings::onInterlaceControlChanged);
    } else if (model == ModelTessary4) {
        QList<SettingsOption> formats;
        // The format's number is the option's value, so onVideoFormatControlChanged can cast the
        // selected value straight back to OutputFormat.
        for (OutputFormat f : TessaryModel::outputFormats(model))
            formats.append({formatText(f), int(f), {}});
        m_videoFormat = reachable(addComboBoxRow(tr("Video Format:"), ComboWidth, formats));
        // Only the user's choices write: showing the unit's value must not send it back.
        connect(m_videoFormat, qOverload<int>(&QComboBox::activated), this,
                &VideoOutputSettings::onVideoFormatControlChanged);
    }
    m_aspect = addRadioRow(tr("SD aspect ratio:"), {{tr("Is output as 16:9"), 1, {}}, {tr("Is output as 4:3"), 0, {}}});
    connect(m_aspect, &QButtonGroup::idClicked, this, &VideoOutputSettings::onWidescreenControlChanged);
    // The access mask is tested bit by bit: with a mask of 5, channel 4 gets the lists (5 & 4 is
    // 4) and channel 2 does not (5 & 2 is 0). The audio source's mask decides for the solo list
    // too.
    if (model == ModelTessary4 && (c->audioSourceAccess() & c->accessChannel())) {
        m_audioSource = addSourceCombo(tr("Audio Source:"));
        connect(m_audioSource, qOverload<int>(&QComboBox::activated), this,
                &VideoOutputSettings::onAudioSourceControlChanged);
        m_soloSource = addSourceCombo(tr("Solo Source:"));
        connect(m_soloSource, qOverload<int>(&QComboBox::activated), this,
                &VideoOutputSettings::onSoloSourceControlChanged);
        // Shows the current sources in both new lists. The group has to be Output, since the slot
        // ignores the others; the change set is not looked at, so an empty one will do.
        onRoutesChanged(Output, ChangeSet());
    }
    // Fills the rows from what the connection holds now; the signals connected further down only
    // bring later changes.
    onOutputFormatChanged(c->outputFormat());
    onWidescreenSDChanged(c->widescreenSD());

    // Unlike the audio lists, this section appears for any non-zero mask, whatever the channel of
    // this connection.
    if (c->screenLayoutAccess() != 0) {
        addSection(tr("Screen Layout"));
        QList<SettingsOption> layouts;
        // The captions are looked up by the layout's number, so their order must follow LayoutId:
        // 1 picks "2 x 2". A number past the end gives an empty caption, because
        // QStringList::value checks the range.
        const QStringList captions{tr("Solo"), tr("2 x 2"), tr("3 x 3"), tr("4 x 4")};
        for (LayoutId layout : TessaryModel::viewLayouts(model))
            layouts.append({captions.value(int(layout)), int(layout), layoutPicture(layout)});
        m_layout = addImageButtonGroupRow(tr("Views:"), layouts);
        connect(m_layout, &QButtonGroup::idClicked, this, &VideoOutputSettings::onLayoutControlChanged);
        onLayoutChanged(c->viewLayout());
    }

    addSection(tr("Overlay Displays"));
    beginGroupedRows();
    m_border = addOverlay(tr("Turn on borders"), &VideoOutputSettings::onBorderControlChanged);
    m_labels = addOverlay(tr("Turn on labels"), &VideoOutputSettings::onLabelsControlChanged);
    m_meters = addOverlay(tr("Turn on audio meters"), &VideoOutputSettings::onMetersControlChanged);
    m_tally = addOverlay(tr("Turn on SDI tally"), &VideoOutputSettings::onTallyControlChanged);
    // setChecked does not emit clicked, which is what addOverlay connects, so these starting
    // values are not written to the unit.
    m_border->setChecked(c->displayBorder());
    m_labels->setChecked(c->displayLabels());
    m_meters->setChecked(c->displayAudioMeters());
    m_tally->setChecked(c->displaySdiTally());
    endGroupedRows();
    finish();

    // Connected only after the four overlay boxes exist, because their slots use the pointers
    // without a null check.
    connect(c, &TessaryConnection::viewLayoutChangedSignal, this, &VideoOutputSettings::onLayoutChanged);
    connect(c, &TessaryConnection::outputFormatChangedSignal, this, &VideoOutputSettings::onOutputFormatChanged);
    connect(c, &TessaryConnection::widescreenSDChangedSignal, this, &VideoOutputSettings::onWidescreenSDChanged);
    connect(c, &TessaryConnection::displayBorderChangedSignal, this, &VideoOutputSettings::onDisplayBorderChanged);
    connect(c, &TessaryConnection::displayLabelsChangedSignal, this, &VideoOutputSettings::onDisplayLabelsChanged);
    connect(c, &TessaryConnection::displayAudioMetersChangedSignal, this,
            &VideoOutputSettings::onDisplayAudioMetersChanged);
    connect(c, &TessaryConnection::displaySdiTallyChangedSignal, this, &VideoOutputSettings::onDisplaySdiTallyChanged);
    connect(c, &TessaryConnection::routesChangedSignal, this, &VideoOutputSettings::onRoutesChanged);
    connect(c, &TessaryConnection::labelsChangedSignal, this, &VideoOutputSettings::onLabelsChanged);
}

// Each option's value is the input's index and also its position in the list; onLabelsChanged
// relies on the two being equal.
SettingsComboBox *VideoOutputSettings::addSourceCombo(const QString &caption)
{
    QList<SettingsOption> inputs;
    for (int i = 0; i < connection()->portCount(Input); ++i)
        inputs.append({connection()->label(Input, i), i, {}});
    return reachable(addComboBoxRow(caption, ComboWidth, inputs));
}

SettingsComboBox *VideoOutputSettings::reachable(SettingsComboBox *combo)
{
    // The tab's lists are its only way to choose these settings: keyboard users tab to them.
    combo->setFocusPolicy(Qt::StrongFocus);
    // Handing the same list back lets the call wrap addComboBoxRow in one expression.
    return combo;
}

// The slot takes no argument: Qt drops the bool that clicked carries, and writeBox reads the state
// from the box itself.
SettingsCheckBox *VideoOutputSettings::addOverlay(const QString &text, void (VideoOutputSettings::*slot)())
{
    SettingsCheckBox *box = addCheckBoxRow(QString(), text);
    connect(box, &QAbstractButton::clicked, this, slot);
    return box;
}

// Connection signals: they only show what the unit holds.

void VideoOutputSettings::onLayoutChanged(LayoutId layout)
{
    selectValue(m_layout, int(layout));
}

// Splits one format number into the two radio rows and also selects it in the list. The model has
// either the rows or the list, so some of these pointers are null on each call.
void VideoOutputSettings::onOutputFormatChanged(OutputFormat format)
{
    // The odd formats are the 29.97-frame ones; formats of the other model
    // have no exact two-row form and show the nearest.
    selectValue(m_sixG, (int(format) & 1) ? 1 : 0);
    // Relies on the order of the enum: the formats numbered below Format50p are shown as
    // interlaced.
    selectValue(m_hd, format < Format50p ? 1 : 0);
    selectValue(m_videoFormat, int(format));
}

void VideoOutputSettings::onWidescreenSDChanged(bool enabled)
{
    // The ids match the options of the aspect row: 1 is 16:9 and 0 is 4:3.
    selectValue(m_aspect, enabled ? 1 : 0);
}

void VideoOutputSettings::onDisplayBorderChanged(bool onOff)
{
    m_border->setChecked(onOff);
}

void VideoOutputSettings::onDisplayLabelsChanged(bool onOff)
{
    m_labels->setChecked(onOff);
}

void VideoOutputSettings::onDisplayAudioMetersChanged(bool onOff)
{
    m_meters->setChecked(onOff);
}

void VideoOutputSettings::onDisplaySdiTallyChanged(bool onOff)
{
    m_tally->setChecked(onOff);
}

// The change set is ignored: after any change in the output group both sources are read again from
// the connection.
void VideoOutputSettings::onRoutesChanged(PortGroup group, ChangeSet)
{
    if (group != Output)
        return;
    selectValue(m_audioSource, connection()->audioSource());
    selectValue(m_soloSource, connection()->soloSource());
}

void VideoOutputSettings::onLabelsChanged(PortGroup group, ChangeSet)
{
    if (group != Input)
        return;
    // Renames every input, not just the changed ones. Item i is input i because addSourceCombo
    // appended them in that order.
    for (int i = 0; i < connection()->portCount(Input); ++i) {
        setItemText(m_audioSource, i, connection()->label(Input, i));
        setItemText(m_soloSource, i, connection()->label(Input, i));
    }
}

// Control slots: the user's choice goes to the unit at once.

void VideoOutputSettings::takeSnapshot()
{
    // Only the first change takes the values. If the user goes from 2 x 2 to 3 x 3 and then to 4 x
    // 4, the second call returns here and Cancel still leads back to 2 x 2.
    if (m_snapshot.taken)
        return;
    const TessaryConnection *c = connection();
    // All nine values are kept, whichever control was used, so Cancel need not know what was
    // changed.
    m_snapshot.layout = c->viewLayout();
    m_snapshot.format = c->outputFormat();
    m_snapshot.widescreen = c->widescreenSD();
    m_snapshot.border = c->displayBorder();
    m_snapshot.labels = c->displayLabels();
    m_snapshot.meters = c->displayAudioMeters();
    m_snapshot.tally = c->displaySdiTally();
    m_snapshot.audioSource = c->audioSource();
    m_snapshot.soloSource = c->soloSource();
    m_snapshot.taken = true;
}

void VideoOutputSettings::onLayoutControlChanged()
{
    writeChoice(selectedValue(m_layout), [this](int id) { connection()->setViewLayout(LayoutId(id)); });
}

// Joins the two rows into one format number, the reverse of onOutputFormatChanged. 29.97 with
// progressive gives 1 + 2 = 3, and 25 with interlaced gives 0 + 0 = 0. Reading 3 back, its low bit
// selects the 29.97 button again.
void VideoOutputSettings::writeTwoRowFormat()
{
    takeSnapshot();
    const int r = selectedValue(m_sixG);
    const int s = selectedValue(m_hd);
    // Half a choice makes no format, so nothing is written until both rows have a button selected.
    if (r < 0 || s < 0)
        return;
    // 6G SDI picks 25 or 29.97 frames, HD SDI interlaced or progressive.
    connection()->setOutputFormat(OutputFormat((r ? 1 : 0) + (s ? 0 : 2)));
}

// Both rows lead to the same write, since either click changes one part of a single format value.
void VideoOutputSettings::onFormatControlChanged()
{
    writeTwoRowFormat();
}

void VideoOutputSettings::onInterlaceControlChanged()
{
    writeTwoRowFormat();
}

void VideoOutputSettings::writeChoice(int value, const std::function<void(int)> &write)
{
    // Has to come before the write: afterwards the connection could already report the new value,
    // and Cancel would return to that.
    takeSnapshot();
    if (value >= 0) // a row or list with nothing chosen writes nothing
        write(value);
}

// The setter is passed as a member pointer so that the four overlays share one path. When clicked
// arrives the box already holds its new state, so isChecked is the value to write.
void VideoOutputSettings::writeBox(void (TessaryConnection::*setter)(bool), const QAbstractButton *box)
{
    takeSnapshot();
    (connection()->*setter)(box->isChecked());
}

void VideoOutputSettings::onVideoFormatControlChanged()
{
    writeChoice(selectedValue(m_videoFormat), [this](int v) { connection()->setOutputFormat(OutputFormat(v)); });
}

void VideoOutputSettings::onWidescreenControlChanged()
{
    writeChoice(selectedValue(m_aspect), [this](int id) { connection()->setWidescreenSD(id != 0); });
}

void VideoOutputSettings::onBorderControlChanged()
{
    writeBox(&TessaryConnection::setDisplayBorder, m_border);
}

void VideoOutputSettings::onLabelsControlChanged()
{
    writeBox(&TessaryConnection::setDisplayLabels, m_labels);
}

void VideoOutputSettings::onMetersControlChanged()
{
    writeBox(&TessaryConnection::setDisplayAudioMeters, m_meters);
}

void VideoOutputSettings::onTallyControlChanged()
{
    writeBox(&TessaryConnection::setDisplaySdiTally, m_tally);
}

void VideoOutputSettings::onAudioSourceControlChanged()
{
    // The value is the input's index, as set in addSourceCombo.
    writeChoice(selectedValue(m_audioSource), [this](int v) { connection()->setAudioSource(v); });
}

void VideoOutputSettings::onSoloSourceControlChanged()
{
    writeChoice(selectedValue(m_soloSource), [this](int v) { connection()->setSoloSource(v); });
}

void VideoOutputSettings::applyChanges()
{
    // Every change was written when it was made.
}

void VideoOutputSettings::revertChanges()
{
    // Without a change by the user there is nothing to undo, and the unit is not written to at
    // all.
    if (!m_snapshot.taken)
        return;
    TessaryConnection *c = connection();
    // Writes the whole snapshot back, including settings the user did not touch.
    c->setViewLayout(m_snapshot.layout);
    c->setOutputFormat(m_snapshot.format);
    c->setWidescreenSD(m_snapshot.widescreen);
    c->setDisplayBorder(m_snapshot.border);
    c->setDisplayLabels(m_snapshot.labels);
    c->setDisplayAudioMeters(m_snapshot.meters);
    c->setDisplaySdiTally(m_snapshot.tally);
    // A route the unit never reported (-1) is not written back.
    if (m_snapshot.audioSource >= 0)
        c->setAudioSource(m_snapshot.audioSource);
    if (m_snapshot.soloSource >= 0)
        c->setSoloSource(m_snapshot.soloSource);
}

// Carries the values from before the first change, not the current choices, and reads them from
// the snapshot alone. The enums travel as int and are cast back in restorePendingEdits, which must
// use the same keys.
QVariantMap VideoOutputSettings::pendingEdits() const
{
    if (!m_snapshot.taken)
        return QVariantMap();
    return {
        {QStringLiteral("layout"), int(m_snapshot.layout)},    {QStringLiteral("format"), int(m_snapshot.format)},
        {QStringLiteral("widescreen"), m_snapshot.widescreen}, {QStringLiteral("border"), m_snapshot.border},
        {QStringLiteral("labels"), m_snapshot.labels},         {QStringLiteral("meters"), m_snapshot.meters},
        {QStringLiteral("tally"), m_snapshot.tally},           {QStringLiteral("audioSource"), m_snapshot.audioSource},
        {QStringLiteral("soloSource"), m_snapshot.soloSource}};
}

void VideoOutputSettings::restorePendingEdits(const QVariantMap &edits)
{
    // An empty map means the earlier page had no changes, so this page stays without a snapshot.
    if (edits.isEmpty())
        return;
    m_snapshot.layout = LayoutId(edits.value(QStringLiteral("layout")).toInt());
    m_snapshot.format = OutputFormat(edits.value(QStringLiteral("format")).toInt());
    m_snapshot.widescreen = edits.value(QStringLiteral("widescreen")).toBool();
    m_snapshot.border = edits.value(QStringLiteral("border")).toBool();
    m_snapshot.labels = edits.value(QStringLiteral("labels")).toBool();
    m_snapshot.meters = edits.value(QStringLiteral("meters")).toBool();
    m_snapshot.tally = edits.value(QStringLiteral("tally")).toBool();
    // A missing source becomes -1, which revertChanges skips; toInt alone would give 0, which is
    // the first input.
    m_snapshot.audioSource = edits.value(QStringLiteral("audioSource"), -1).toInt();
    m_snapshot.soloSource = edits.value(QStringLiteral("soloSource"), -1).toInt();
    // Keeps takeSnapshot from replacing the restored values with what the unit holds now, which
    // already includes the earlier edits.
    m_snapshot.taken = true;
    // The widgets were not touched here, so the tab has to be marked as changed explicitly.
    setStatus(Changed);
}
