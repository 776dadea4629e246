#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>

class DeviceList;
class FlatImageButton;
class LauncherPushButton;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class StyledLabel;
class VisibleDevice;

// The gallery: the selected unit's picture, name and model with arrows to
// its neighbours, its setup button or its update offer, or, with no unit,
// the hint to check the cable or type an address.
class VisibleDevicesWidget : public QFrame {
    Q_OBJECT
public:
    enum Page { NoDevicePage = 0, DevicePage = 1, UpdatePage = 2 };
    static constexpr int UpdatePageHeight = 120;

    explicit VisibleDevicesWidget(DeviceList *list, QWidget *parent = nullptr);

    // A line under the gallery for what the window wants the user to know
    // (discovery unavailable, a start-up address that did not answer); empty hides it.
    void setNotice(const QString &text);

    int currentPage() const;
    FlatImageButton *imageButton() const { return m_imageButton; }
    FlatImageButton *leftArrow() const { return m_leftArrow; }
    FlatImageButton *rightArrow() const { return m_rightArrow; }
    FlatImageButton *setupButton() const;
    FlatImageButton *controlAppButton() const;
    LauncherPushButton *updateButton() const;
    QLabel *titleLabel() const;
    QLabel *noDeviceLabel() const;
    QLabel *modelLabel() const;
    QLabel *badgeLabel() const;
    QLabel *updateLabel(int index) const;
    QLabel *noticeLabel() const;

signals:
    void addByIpClicked();
    void requestShowDevice(VisibleDevice *device);
    void requestShowControlApp(VisibleDevice *device);
    void requestFirmwareUpdate(VisibleDevice *device);

public slots:
    void onDeviceClicked();
    void onUpdateButtonClicked();
    void onDeviceListChanged();
    void onLeftClicked();
    void onRightClicked();
    void onControlAppClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // With the focus on the gallery, the setup button (what Return presses) shows it.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QWidget *buildCarouselRow();
    void ensureUnitPages();
    void unitPages() const;
    QWidget *buildDevicePage();
    QWidget *buildUpdatePage();
    QLayout *arrowColumn(FlatImageButton *arrow);
    void refresh();
    void setPanelWidth(int width);

    DeviceList *m_list;
    QPixmap m_noDeviceImage;
    QFrame *m_panel = nullptr;
    FlatImageButton *m_imageButton = nullptr;
    FlatImageButton *m_leftArrow = nullptr;
    FlatImageButton *m_rightArrow = nullptr;
    StyledLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    StyledLabel *m_noDeviceLabel = nullptr;
    StyledLabel *m_modelLabel = nullptr;
    QLabel *m_badgeLabel = nullptr;
    StyledLabel *m_firmwareMark = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    FlatImageButton *m_controlAppButton = nullptr;
    FlatImageButton *m_setupButton = nullptr;
    StyledLabel *m_updateLabels[3] = {nullptr, nullptr, nullptr};
    LauncherPushButton *m_updateButton = nullptr;
    QVBoxLayout *m_deviceArea = nullptr;
    QPointer<QWidget> m_deviceWidget;
    StyledLabel *m_notice = nullptr;
};
