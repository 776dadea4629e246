#pragma once
// A multi-view unit as the gallery shows it; network and USB units derive from it.

#include "visibledevice.h"

#include <QByteArray>

class BonjourInfo;
class TessaryConnection;

class VisibleTessary : public VisibleDevice {
public:
    QString familyName() const override;
    QString modelName() const override { return m_modelName; }
    QString modelDetails() const override { return QString(); }
    // Pictures are loaded when asked for, so a program without a window
    // system can hold visible devices; a missing picture gives a null pixmap.
    QPixmap galleryImage() const override;
    QPixmap thumbnail() const override;
    QString name() const override { return m_name; }
    QPixmap launcherBadge() const override { return QPixmap(); }
    QPixmap cardBadge() const override { return QPixmap(); }
    bool isPriority() const override { return false; }
    bool needsFirmwareUpdate() const override { return false; }
    QString updateHeadline() const override { return QString(); }
    bool updateAvailable() const override { return false; }
    QString updateVersionText() const override { return QString(); }
    DeviceFirmwareUpdater *firmwareUpdater() const override { return nullptr; }
    QWidget *deviceWidget() const override { return nullptr; }
    bool canBeConfigured() const override { return true; }
    bool hasControlApp() const override { return false; }
    QPixmap controlAppImage() const override { return QPixmap(); }
    QPixmap controlAppHoverImage() const override { return QPixmap(); }

    virtual QString internalVersion() const { return QString(); }
    virtual QString releaseVersion() const { return m_releaseVersion; }
    virtual TessaryConnection *createConnection() = 0;
    virtual void refreshVersion() = 0;
    virtual bool hasSmartPanel() const = 0;
    virtual bool matches(const BonjourInfo &info) const;
    virtual bool isIdentified() const { return true; }
    virtual bool identify() { return false; }

    QByteArray uniqueId() const { return m_uniqueId; }
    void setName(const QString &name) { m_name = name; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    int modelId() const { return m_modelId; }

    // Resource names of the pictures; empty for a model without pictures.
    QString galleryImageName() const { return m_galleryImageName; }
    QString thumbnailName() const { return m_thumbnailName; }

protected:
    VisibleTessary() = default;
    void setModel(int id);

    QByteArray m_uniqueId;
    QString m_name;
    QString m_internalVersion;
    QString m_releaseVersion;
    int m_modelId = 0;
    QString m_modelName;
    QString m_galleryImageName;
    QString m_thumbnailName;
    bool m_hidden = false;
};
