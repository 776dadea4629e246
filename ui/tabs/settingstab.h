#pragma once

#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class CardBookmark;
class CardPopupMenu;
class CardScrollArea;
class CardSection;
class CardPushButton;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SettingsBookmarkButton;
class SettingsCheckBox;
class SettingsComboBox;
class SettingsLabel;
class SettingsLineEdit;
class TightVBoxLayout;

// One choice of an option row: its text, its value and, for picture rows, its picture.
struct SettingsOption {
    QString text;
    int value = 0;
    QString picture; // resource path, picture rows only
};

// The form of one settings tab: a vertically scrolling column, 620 pixels
// wide, of section headers, bookmarks and rows (a right-aligned caption and a
// control), added in reading order. It tracks whether the user changed
// something (status 1) or typed something a registered line edit does not
// accept (status 2); the settings page combines the statuses of its tabs.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    enum Status { Unchanged = 0, Changed = 1, Invalid = 2 };
    enum Validator { NonEmpty = 0, IpAddress = 1, NoValidator = 2 };

    static constexpr int RowWidth = 620;
    static constexpr int RowHeight = 31;

    explicit SettingsTab(QWidget *parent = nullptr);

    virtual SettingsLabel *addValueRow(const QString &caption, const QString &text);
    virtual SettingsLineEdit *addLineEditRow(const QString &caption, int validator);
    virtual QButtonGroup *beginRadioGroup(const QString &caption);
    virtual QAbstractButton *addRadioOption(const QString &text, int id);
    virtual CardPushButton *addButtonRow(const QString &caption, const QString &text);
    virtual SettingsCheckBox *addCheckBoxRow(const QString &caption, const QString &text);
    virtual SettingsComboBox *addComboBoxRow(const QString &caption, int width);
    struct ValueWithButton {
        QLabel *label;
        CardPushButton *button;
    };
    virtual ValueWithButton addValueWithButtonRow(const QString &caption, const QString &text,
                                                  const QString &buttonText);
    // Called by the tabbed pages when this tab becomes, or stops being, the one shown.
    virtual void tabEntered() {}
    virtual void tabLeft() {}

    void addSection(const QString &title);
    void addFixedHeader(const QString &title, const QString &iconPath, bool withBookmarks);
    CardBookmark *addBookmark(const QString &title);
    QLabel *addTextRow(const QString &text, const QList<QPixmap> &pictures, bool indented);
    void addCustomRow(QWidget *row);
    void registerLineEdit(QLineEdit *edit);
    void beginGroupedRows();
    void endGroupedRows();
    void finishRadioGroup();
    void finish();

    // Rows of exclusive choices, read and set by value.
    QButtonGroup *addImageButtonGroupRow(const QString &caption, const QList<SettingsOption> &options);
    QButtonGroup *addRadioRow(const QString &caption, const QList<SettingsOption> &options);
    SettingsComboBox *addComboBoxRow(const QString &caption, int width, const QList<SettingsOption> &options);
    static int selectedValue(const QButtonGroup *group);
    static int selectedValue(const QComboBox *combo);
    static void selectValue(QButtonGroup *group, int value);
    static void selectValue(QComboBox *combo, int value);
    static void setItemText(QComboBox *combo, int value, const QString &text);

    int status() const { return m_status; }
    void setStatus(int status);
    // True when every registered line edit holds acceptable text.
    bool allLineEditsAcceptable() const;
    // Runs the validity rule again, after a tab filled its line edits itself.
    void recheckLineEdits();

    CardScrollArea *scrollArea() const { return m_scrollArea; }
    QWidget *content() const { return m_content; }
    const QList<CardBookmark *> &bookmarks() const { return m_bookmarks; }
    CardPopupMenu *bookmarkMenu() const { return m_bookmarkMenu; }
    SettingsBookmarkButton *jumpButton() const { return m_jumpButton; }
    const QList<CardSection *> &sections() const { return m_sections; }
    const QList<QLineEdit *> &registeredLineEdits() const { return m_lineEdits; }

signals:
    void settingsStatusChanged();

public slots:
    virtual void onAnyControlChanged();
    void onRaiseBookmarkMenu();
    void onBookmarkSelected(int index);
    void onLineEditChanged();
    void onImageGroupButtonToggled(QAbstractButton *button, bool checked);

protected:
    // A blank row of the standard width with the caption, if any, in place.
    QWidget *newRow(const QString &caption, int height = RowHeight);
    // Places a built row: spacing rule, then append.
    void insertRow(QWidget *row);
    QLabel *captionOf(QWidget *row) const;

private:
    enum class LastItem { None, Bookmark, Separator, Section, Row };

    void applySpacingRule();
    void addSpacer(int height);
    void onLineEditChangedFor(QLineEdit *edit);

    TightVBoxLayout *m_outer;
    CardScrollArea *m_scrollArea;
    QWidget *m_content;
    TightVBoxLayout *m_layout;

    LastItem m_last = LastItem::None;
    bool m_grouped = false;
    CardSection *m_currentSection = nullptr;
    QList<CardSection *> m_sections;

    QList<CardBookmark *> m_bookmarks;
    CardPopupMenu *m_bookmarkMenu;
    SettingsBookmarkButton *m_jumpButton = nullptr;

    QList<QLineEdit *> m_lineEdits;

    QWidget *m_radioRow = nullptr;
    QButtonGroup *m_radioGroup = nullptr;
    int m_radioNextY = 8;

    int m_status = Unchanged;
};
