/*
 * Declares a frame with two image buttons, the number of the selected view and one signal for each
 * view.
 */
#pragma once

#include <QFrame>

class FlatImageButton;

// The footer's choice between the gallery and the list of units.
class ViewSelectionBar : public QFrame {
    Q_OBJECT
public:
    enum View { NoView = 0, GalleryView = 1, ListView = 2 };

    explicit ViewSelectionBar(QWidget *parent = nullptr);

    // Starts as NoView, so a test for GalleryView, as in WindowFooter::onDeviceListChanged, fails
    // until a view is set.
    int selectedView() const { return m_selectedView; }
    FlatImageButton *galleryButton() const { return m_galleryButton; }
    FlatImageButton *listButton() const { return m_listButton; }

signals:
    void galleryViewSelected();
    void listViewSelected();

public slots:
    void onListViewSelected();
    void onGalleryViewSelected();

private:
    FlatImageButton *m_galleryButton;
    FlatImageButton *m_listButton;
    int m_selectedView = NoView;
};
