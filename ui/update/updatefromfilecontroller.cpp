#include "updatefromfilecontroller.h"

#include "tessarykeystore.h"
#include "tessaryproducts.h"
#include "tessaryxmegafirmware.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString modelName(uint16_t productId)
{
    const TessaryProduct *product = TessaryProducts::forUsbProduct(productId);
    return product ? QString::fromLatin1(product->name) : QStringLiteral("Tessary");
}

} // namespace

UpdateFromFileController::UpdateFromFileController(QWidget *page, uint16_t productId, const QString &internal,
                                                   const QString &release)
    : QObject(page)
    , m_page(page)
    , m_productId(productId)
    , m_internal(internal)
    , m_release(release)
{
}

UpdateFromFileController::~UpdateFromFileController()
{
    delete m_fileDialog;
    delete m_box;
}

void UpdateFromFileController::choose()
{
    if (m_fileDialog) {
        m_fileDialog->raise();
        return;
    }
    m_fileDialog = new QFileDialog(m_page, tr("Update from File"), QDir::homePath(),
                                   tr("Firmware package (*.bin);;All files (*)"));
    m_fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_fileDialog->setFileMode(QFileDialog::ExistingFile);
    m_fileDialog->setWindowModality(Qt::ApplicationModal);
    connect(m_fileDialog, &QFileDialog::accepted, this, [this] {
        const QStringList files = m_fileDialog->selectedFiles();
        m_fileDialog->deleteLater();
        if (!files.isEmpty())
            fileChosen(files.first());
    });
    connect(m_fileDialog, &QFileDialog::rejected, m_fileDialog, &QObject::deleteLater);
    m_fileDialog->show();
}

UpdateFromFileController::Assessment UpdateFromFileController::assess(const QString &path) const
{
    Assessment a;
    const QString name = QDir::toNativeSeparators(path);
    const TessaryKeyStore &keys = TessaryKeyStore::shared();
    if (!keys.isLoaded()) {
        a.text = keys.errorString();
        return a;
    }
    // Read and checked whole, as the update will read it.
    const TessaryXmegaFirmware package(m_productId, false, path, keys.packageDigestPrefix());
    if (package.isEmpty()) {
        const uint16_t other =
            m_productId == UsbProductTessary16 ? uint16_t(UsbProductTessary4) : uint16_t(UsbProductTessary16);
        if (!TessaryXmegaFirmware(other, true, path, QByteArray()).isEmpty())
            a.text = tr("%1 is a firmware package for the %2, not for this %3. Nothing was sent.")
                         .arg(name, modelName(other), modelName(m_productId));
        else
            a.text = tr("%1 cannot be used for this %2: %3 Nothing was sent.")
                         .arg(name, modelName(m_productId), package.errorString());
        return a;
    }
    const QString release = package.GetReleaseVersion();
    a.verdict = FirmwareVersions::compare(m_internal, m_release, package);
    QString verdictText;
    switch (a.verdict) {
    case FirmwareVerdict::UnitOlder:
        verdictText = tr("The package holds newer software (release %1) than this %2 runs.");
        a.usable = true;
        break;
    case FirmwareVerdict::Unknown:
        verdictText = tr("The package holds release %1; the software this %2 runs is not known.");
        a.usable = true;
        break;
    case FirmwareVerdict::Current:
        verdictText = tr("This %2 already runs the software of the package (release %1): there is nothing to update.");
        break;
    default:
        verdictText = tr("This %2 runs newer software than the package (release %1): writing it would take the unit "
                         "back to older software, so it is not offered.");
        break;
    }
    a.text = verdictText.arg(release, modelName(m_productId));
    if (package.isSample())
        a.text += QLatin1Char('\n') + tr("The package is a sample made by tessary-pack, not the maker's firmware.");
    return a;
}

void UpdateFromFileController::fileChosen(const QString &path)
{
    show(assess(path), path);
}

void UpdateFromFileController::show(const Assessment &assessment, const QString &path)
{
    delete m_box;
    m_box = new QMessageBox(assessment.usable ? QMessageBox::Question : QMessageBox::Information,
                            tr("Update from File"), assessment.text, QMessageBox::NoButton, m_page);
    m_box->setObjectName(assessment.usable ? QStringLiteral("updateFromFileQuestion")
                                           : QStringLiteral("updateFromFileNotice"));
    if (assessment.usable) {
        QPushButton *cancel = m_box->addButton(tr("Cancel"), QMessageBox::RejectRole);
        QPushButton *update = m_box->addButton(tr("Update"), QMessageBox::AcceptRole);
        m_box->setDefaultButton(cancel);
        connect(update, &QPushButton::clicked, this, [this, path] { emit updateConfirmed(path); });
    } else {
        m_box->addButton(tr("Close"), QMessageBox::AcceptRole);
    }
    m_box->setWindowModality(Qt::WindowModal);
    m_box->open();
}
