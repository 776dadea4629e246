#pragma once

#include "patchoratypes.h"
#include "tessaryconnection.h"
#include "tessarysettingstab.h"

#include <functional>

class QAbstractButton;
class QButtonGroup;
class SettingsCheckBox;
class SettingsComboBox;

// The "Video Output" tab: output format, SD aspect ratio, audio and solo
// sources (4-input model), the layout of the views and the four overlays.
// Every change goes to the unit at once, so the monitor shows it while the
// user chooses; Cancel writes back what the unit had before the first change.
class VideoOutputSettings : public TessarySettingsTab {
    Q_OBJECT
public:
    explicit VideoOutputSettings(TessaryConnection *connection, QWidget *parent = nullptr);

    void applyChanges() override;
    void revertChanges() override;
    // The values Cancel returns to, once the user changed something, so that a
    // page built again after the link came back still returns to them.
    QVariantMap pendingEdits() const override;
    void restorePendingEdits(const QVariantMap &edits) override;

    // The controls; each is null where the model or the connection has none.
    QButtonGroup *sixGRow() const { return m_sixG; }
    QButtonGroup *hdRow() const { return m_hd; }
    SettingsComboBox *videoFormatCombo() const { return m_videoFormat; }
    QButtonGroup *aspectRow() const { return m_aspect; }
    SettingsComboBox *audioSourceCombo() const { return m_audioSource; }
    SettingsComboBox *soloSourceCombo() const { return m_soloSource; }
    QButtonGroup *layoutRow() const { return m_layout; }
    SettingsCheckBox *borderBox() const { return m_border; }
    SettingsCheckBox *labelsBox() const { return m_labels; }
    SettingsCheckBox *metersBox() const { return m_meters; }
    SettingsCheckBox *tallyBox() const { return m_tally; }
    bool snapshotTaken() const { return m_snapshot.taken; }

public slots:
    void onLayoutChanged(Patchora::LayoutId layout);
    void onOutputFormatChanged(Patchora::OutputFormat format);
    void onWidescreenSDChanged(bool enabled);
    void onDisplayBorderChanged(bool onOff);
    void onDisplayLabelsChanged(bool onOff);
    void onDisplayAudioMetersChanged(bool onOff);
    void onDisplaySdiTallyChanged(bool onOff);
    void onRoutesChanged(Patchora::PortGroup group, Patchora::ChangeSet changed);
    void onLabelsChanged(Patchora::PortGroup group, Patchora::ChangeSet changed);
    void onLayoutControlChanged();
    void onFormatControlChanged();
    void onInterlaceControlChanged();
    void onWidescreenControlChanged();
    void onBorderControlChanged();
    void onLabelsControlChanged();
    void onMetersControlChanged();
    void onTallyControlChanged();
    void onVideoFormatControlChanged();
    void onAudioSourceControlChanged();
    void onSoloSourceControlChanged();

private:
    struct Snapshot {
        Patchora::LayoutId layout = Patchora::Layout4x4;
        Patchora::OutputFormat format = Patchora::Format50i;
        bool widescreen = false;
        bool border = false;
        bool labels = false;
        bool meters = false;
        bool tally = false;
        int audioSource = 0;
        int soloSource = 0;
        bool taken = false;
    };

    void takeSnapshot();
    void writeTwoRowFormat();
    // Each takes the snapshot first, then writes the user's choice at once.
    void writeChoice(int value, const std::function<void(int)> &write);
    void writeBox(void (TessaryConnection::*setter)(bool), const QAbstractButton *box);
    SettingsComboBox *addSourceCombo(const QString &caption);
    static SettingsComboBox *reachable(SettingsComboBox *combo);
    SettingsCheckBox *addOverlay(const QString &text, void (VideoOutputSettings::*slot)());

    QButtonGroup *m_sixG = nullptr;
    QButtonGroup *m_hd = nullptr;
    SettingsComboBox *m_videoFormat = nullptr;
    QButtonGroup *m_aspect = nullptr;
    SettingsComboBox *m_audioSource = nullptr;
    SettingsComboBox *m_soloSource = nullptr;
    QButtonGroup *m_layout = nullptr;
    SettingsCheckBox *m_border = nullptr;
    SettingsCheckBox *m_labels = nullptr;
    SettingsCheckBox *m_meters = nullptr;
    SettingsCheckBox *m_tally = nullptr;
    Snapshot m_snapshot;
};
