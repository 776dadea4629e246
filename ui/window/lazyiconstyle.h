#pragma once
// The application's style with a few standard icons read when first drawn
// instead of when asked for: the menu bar's and tool bars' extension button
// and a line edit's clear button. Reading a standard icon's picture makes Qt
// load and ask every image format plugin on the system (gif, ico, jpeg, ...);
// the extension button shows only when the bar runs out of room and the
// clear button only once there is text, so this keeps that work off the
// window's start-up.

#include <QProxyStyle>

class LazyIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style of that name ("fusion"), made with QStyleFactory.
    explicit LazyIconStyle(const QString &key);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    // The icon as the style beneath gives it, read now.
    QIcon baseStandardIcon(StandardPixmap icon) const;
};
