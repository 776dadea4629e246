/*
 * Builds a settings page from what the connection lets this channel do, keeps it filled from the
 * unit's reports and writes the user's edits back. The constructor creates the network and serial
 * controls only where they can be edited, so a null pointer to one later means its group is
 * read-only or absent. Three touched flags decide whether a report may refill a group: it may
 * until the user edits that group. applyChanges() compares the controls with the connection and
 * sends the differences, while pendingEdits() and restorePendingEdits() carry the touched groups
 * over to another instance of the page.
 */
#include "configurationsettings.h"

#include "cardpushbutton.h"
#include "maxutf8lengthvalidator.h"
#include "settingslabel.h"
#include "settingslineedit.h"
#include "tessarymodel.h"
#include "tessaryxmegafirmware.h"
#include "visibledevice.h"

#include <QAbstractButton>
#include <QButtonGroup>

using namespace Patchora;

namespace {
// These values are the button ids in the radio groups and are compared with checkedId(). That
// returns -1 when nothing is checked, which the tests below would read as static or server, so one
// button must be checked before the group is read.
enum IpSetting { DhcpOption = 0, StaticOption = 1 };
enum LeitchOption { LeitchClientOption = 0, LeitchServerOption = 1 };
// An address equal to this is treated as not set, and the read-only view leaves its row out.
const QString kAnyAddress = QStringLiteral("0.0.0.0");
} // namespace

QString ConfigurationSettings::carriedVersion()
{
    return QString::fromLatin1(TessaryXmegaFirmware::DefaultReleaseVersion);
}

ConfigurationSettings::ConfigurationSettings(TessaryConnection *connection, QWidget *parent)
    : TessarySettingsTab(connection, parent)
    , m_channel(connection->accessChannel())
{
    addSection(tr("Details"));
    m_label = addLineEditRow(tr("Label:"), NoValidator);
    m_label->setStatusIconEnabled(false);
    // QLineEdit emits textEdited for the user's typing but not for setText(), so filling the field
    // here or from a report leaves m_nameTouched false.
    m_label->setText(connection->name());
    connect(m_label, &QLineEdit::textEdited, this, [this] { m_nameTouched = true; });
    if (connection->nameAccess() & m_channel) {
        m_label->setValidator(new MaxUtf8LengthValidator(
            TessaryModel::MaxNameBytes + 1,
            MaxUtf8LengthValidator::AllowEmpty | MaxUtf8LengthValidator::AllowTrailingSpace, m_label));
    } else {
        m_label->setEnabled(false);
    }

    beginGroupedRows();
    // The verdict has three outcomes here: the versions match and a plain row is enough; nothing
    // can be offered and the row says why; or the carried version is offered, which includes a
    // unit whose own version is unknown.
    const FirmwareVerdict verdict = connection->firmwareVerdict();
    if (verdict == FirmwareVerdict::Current) {
        m_softwareLabel = addValueRow(tr("Software Version:"), carriedVersion());
    } else if (!FirmwareVersions::offersUpdate(verdict)) {
        // Nothing is offered: the unit runs newer software, or there is no package.
        const QString text =
            verdict == FirmwareVerdict::UnitNewer
                ? tr("Runs newer software than version %1 that Tessary Setup carries").arg(carriedVersion())
                : tr("No firmware package is installed");
        m_softwareLabel = addValueRow(tr("Software:"), text);
        if (verdict == FirmwareVerdict::NoPackage)
            m_softwareLabel->setToolTip(TessaryXmegaFirmware::noPackageSentence(uint16_t(connection->productId())));
    } else {
        // A sample package (made by tessary-pack) says so wherever it is offered.
        const bool sample = TessaryXmegaFirmware(uint16_t(connection->productId()), true).isSample();
        QString text = verdict == FirmwareVerdict::Unknown
                           ? tr("Unknown version; version %1 can be installed").arg(carriedVersion())
                           : tr("Version %1 is available for update").arg(carriedVersion());
        if (sample)
            text += tr(" (sample package)");
        const int updateAccess = connection->firmwareUpdateAccess();
        // The button exists only if this channel may carry out the update. Otherwise
        // m_updateButton stays null, so users of updateButton() must test it, and a hint takes the
        // button's place.
        if (updateAccess & m_channel) {
            const ValueWithButton row = addValueWithButtonRow(tr("Software:"), text, tr("Update Now"));
            m_softwareLabel = row.label;
            m_updateButton = row.button;
            if (sample)
                m_softwareLabel->setToolTip(
                    tr("The package beside Tessary Setup is a sample made by tessary-pack, not the maker's firmware."));
            connect(m_updateButton, &QAbstractButton::clicked, this, &ConfigurationSettings::onFirmwareUpdate);
        } else {
            m_softwareLabel = addValueRow(tr("Software:"), text);
            addAccessHint(updateAccess, tr("to update software"));
        }
    }
    endGroupedRows();

    // An access value is a set of channel bits. Zero drops the section, a value holding
    // m_channel's bit gives controls, and other values give a hint. If m_channel were 2, access 3
    // would be editable (3 & 2 is 2), while access 1 would lead to the hint (1 & 2 is 0).
    const int networkAccess = connection->networkSettingsAccess();
    if (networkAccess != 0) {
        addSection(tr("Network Settings"));
        if (networkAccess & m_channel) {
            if (connection->hasDhcpChoice()) {
                m_ipSetting = beginRadioGroup(tr("IP setting:"));
                addRadioOption(tr("DHCP"), DhcpOption);
                addRadioOption(tr("Static IP"), StaticOption);
                finishRadioGroup();
                connect(m_ipSetting, &QButtonGroup::idClicked, this, &ConfigurationSettings::onDHCPControlChanged);
            }
            m_address = addLineEditRow(tr("IP Address:"), IpAddress);
            m_mask = addLineEditRow(tr("Subnet Mask:"), IpAddress);
            m_gateway = addLineEditRow(tr("Gateway:"), IpAddress);
            for (SettingsLineEdit *edit : {m_address, m_mask, m_gateway})
                connect(edit, &QLineEdit::textEdited, this, [this] { m_networkTouched = true; });
            // idClicked comes from a click, not from setChecked(), so the checks made in
            // onNetworkChanged() do not count as the user's edits.
            if (m_ipSetting)
                connect(m_ipSetting, &QButtonGroup::idClicked, this, [this] { m_networkTouched = true; });
            // Called directly for the first fill, once the fields and the optional radio group
            // exist. Later calls come from the connection's signal.
            onNetworkChanged();
        } else {
            const TessaryNetworkSettings settings = connection->networkSettings();
            const struct {
                QString caption;
                QString value;
            } rows[] = {{tr("IP Address:"), settings.address},
                        {tr("Subnet Mask:"), settings.mask},
                        {tr("Gateway:"), settings.gateway}};
            for (const auto &row : rows) {
                if (row.value != kAnyAddress)
                    addValueRow(row.caption, row.value);
            }
            addAccessHint(networkAccess, tr("to adjust the network settings"));
        }
    }

    const int serialAccess = connection->serialProtocolAccess();
    if (serialAccess != 0) {
        addSection(tr("Serial Control"));
        if (!(serialAccess & m_channel)) {
            addAccessHint(serialAccess, tr("to adjust the serial protocol"));
        } else {
            m_leitch = beginRadioGroup(tr("Leitch protocol:"));
            addRadioOption(tr("Leitch Client"), LeitchClientOption);
            addRadioOption(tr("Leitch Server"), LeitchServerOption);
            finishRadioGroup();
            // Selects the unit's present protocol, so that checkedId() is valid before
            // applyChanges() first reads it.
            checkLeitch(connection->serialProtocol() == LeitchClient);
            connect(m_leitch, &QButtonGroup::idClicked, this, [this] { m_leitchTouched = true; });
        }
    }

    finish();
    connect(connection, &TessaryConnection::nameChangedSignal, this, &ConfigurationSettings::onNameChanged);
    connect(connection, &TessaryConnection::networkChangedSignal, this, &ConfigurationSettings::onNetworkChanged);
    connect(connection, &TessaryConnection::serialProtocolChangedSignal, this,
            &ConfigurationSettings::onSerialProtocolChanged);
}

// Does nothing when the serial group is not editable, since protocol reports reach this page in
// that case too.
void ConfigurationSettings::checkLeitch(bool client)
{
    if (!m_leitch)
        return;
    if (QAbstractButton *button = m_leitch->button(client ? LeitchClientOption : LeitchServerOption))
        button->setChecked(true);
}

// Needs all three fields to exist. They are created together, so the callers' test of m_address
// covers the mask and the gateway as well.
void ConfigurationSettings::fillAddresses(const TessaryNetworkSettings &settings, bool editable)
{
    m_address->setText(settings.address);
    m_mask->setText(settings.mask);
    m_gateway->setText(settings.gateway);
    for (SettingsLineEdit *edit : {m_address, m_mask, m_gateway})
        edit->setEnabled(editable);
}

void ConfigurationSettings::onNetworkChanged()
{
    const TessaryNetworkSettings settings = connection()->networkSettings();
    if (!m_address || m_networkTouched)
        return;
    if (m_ipSetting) {
        if (QAbstractButton *button = m_ipSetting->button(settings.dhcp ? DhcpOption : StaticOption))
            button->setChecked(true);
    }
    // Under DHCP the addresses are shown but locked; with a static setting they can be typed in.
    fillAddresses(settings, !settings.dhcp);
    recheckLineEdits();
}

void ConfigurationSettings::onDHCPControlChanged()
{
    if (!m_ipSetting || !m_address)
        return;
    // Both choices put the unit's own addresses back, so addresses typed under "Static IP" are
    // lost when the user clicks "DHCP" and returns. The clicked choice, not the unit's present
    // mode, decides whether the fields are enabled.
    fillAddresses(connection()->networkSettings(), m_ipSetting->checkedId() == StaticOption);
    recheckLineEdits();
}

void ConfigurationSettings::onNameChanged(QString name)
{
    // A report (the unit's, or the echo of an edit) fills only a field the
    // user has not typed in: what someone is typing is kept, and saved over
    // the report if they save.
    if (!m_nameTouched)
        m_label->setText(name);
}

void ConfigurationSettings::onSerialProtocolChanged(Patchora::SerialProtocol protocol)
{
    if (!m_leitchTouched)
        checkLeitch(protocol == LeitchClient);
}

void ConfigurationSettings::onFirmwareUpdate()
{
    emit firmwareUpdateSignal();
}

// Without a choice on the page the unit's present mode counts as the wanted one, so saving cannot
// switch it. Such a unit running DHCP then gets no address write from applyChanges().
bool ConfigurationSettings::dhcpWanted(const TessaryNetworkSettings &current) const
{
    return m_ipSetting ? m_ipSetting->checkedId() == DhcpOption : current.dhcp;
}

void ConfigurationSettings::applyChanges()
{
    TessaryConnection *c = connection();
    // Sent ahead of the name, because an empty name ends the method and would hold this change
    // back too.
    if (m_leitch) {
        const SerialProtocol value = m_leitch->checkedId() == LeitchClientOption ? LeitchClient : LeitchServer;
        if (value != c->serialProtocol())
            c->setSerialProtocol(value);
    }

    // Trimmed before the comparison: " Studio " against a unit named "Studio" is no change and
    // sends nothing.
    const QString name = m_label->text().trimmed();
    // An emptied name is not written, and neither is anything after it.
    if (name.isEmpty())
        return;
    if (m_label->isEnabled() && name != c->name()) {
        c->setName(name);
        emit settingsSaved(device());
    }

    if (!m_address)
        return;
    const TessaryNetworkSettings current = c->networkSettings();
    const bool dhcp = dhcpWanted(current);
    // With DHCP wanted, the fields are not read. A unit already using DHCP gets nothing; otherwise
    // its current settings are sent back with just the mode switched.
    if (dhcp) {
        if (dhcp != current.dhcp) {
            TessaryNetworkSettings wanted = current;
            wanted.dhcp = true;
            c->setNetworkSettings(wanted);
        }
        return;
    }
    TessaryNetworkSettings wanted;
    wanted.dhcp = false;
    wanted.address = m_address->text();
    wanted.gateway = m_gateway->text();
    wanted.mask = m_mask->text();
    // One difference sends the whole set. Leaving DHCP counts as a difference by itself, so the
    // settings are sent even if the addresses shown are the ones DHCP had given.
    if (current.dhcp || wanted.address != current.address || wanted.gateway != current.gateway
        || wanted.mask != current.mask)
        c->setNetworkSettings(wanted);
}

// A key is present only for a group the user touched and can still edit, and restorePendingEdits()
// relies on that to tell an untouched group from one edited to an empty or false value. The texts
// are stored as typed, without trimming or checking.
QVariantMap ConfigurationSettings::pendingEdits() const
{
    QVariantMap edits;
    if (m_nameTouched && m_label->isEnabled())
        edits.insert(QStringLiteral("name"), m_label->text());
    if (m_leitchTouched && m_leitch)
        edits.insert(QStringLiteral("leitchClient"), m_leitch->checkedId() == LeitchClientOption);
    if (m_networkTouched && m_address) {
        if (m_ipSetting)
            edits.insert(QStringLiteral("dhcp"), m_ipSetting->checkedId() == DhcpOption);
        edits.insert(QStringLiteral("address"), m_address->text());
        edits.insert(QStringLiteral("mask"), m_mask->text());
        edits.insert(QStringLiteral("gateway"), m_gateway->text());
    }
    return edits;
}

void ConfigurationSettings::restorePendingEdits(const QVariantMap &edits)
{
    // Returns before the change notification at the end, so a page with nothing to take over does
    // not announce a change.
    if (edits.isEmpty())
        return;
    if (edits.contains(QStringLiteral("name")) && m_label->isEnabled()) {
        m_label->setText(edits.value(QStringLiteral("name")).toString());
        // Set by hand because setText() emits no textEdited. Without the flag, the next name
        // report would overwrite the restored text. The other two groups need the same.
        m_nameTouched = true;
    }
    if (edits.contains(QStringLiteral("leitchClient")) && m_leitch) {
        checkLeitch(edits.value(QStringLiteral("leitchClient")).toBool());
        m_leitchTouched = true;
    }
    // The "address" key stands for all three addresses, which pendingEdits() stores together. A
    // group that this page cannot edit is skipped, even if the edits hold values for it.
    if (edits.contains(QStringLiteral("address")) && m_address) {
        // Stays false when there is no DHCP choice to restore, which leaves the address fields
        // enabled.
        bool dhcp = false;
        if (m_ipSetting && edits.contains(QStringLiteral("dhcp"))) {
            dhcp = edits.value(QStringLiteral("dhcp")).toBool();
            if (QAbstractButton *button = m_ipSetting->button(dhcp ? DhcpOption : StaticOption))
                button->setChecked(true);
        }
        m_address->setText(edits.value(QStringLiteral("address")).toString());
        m_mask->setText(edits.value(QStringLiteral("mask")).toString());
        m_gateway->setText(edits.value(QStringLiteral("gateway")).toString());
        for (SettingsLineEdit *edit : {m_address, m_mask, m_gateway})
            edit->setEnabled(!dhcp);
        m_networkTouched = true;
    }
    onAnyControlChanged();
    recheckLineEdits();
}
