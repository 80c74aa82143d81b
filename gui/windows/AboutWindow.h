// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The about window: the maker's picture, the program's name and version, a link, and the
// licences: the program's own and Qt's.
class AboutWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

    // Sets the title line to "<name> V <version>" (the program file's version when the
    // version given is empty) and shows the window, not modal, centred on another window.
    void showWithNameAndVersion(const QString &appName, const QString &version, const QWidget *centreOn);

    struct Controls
    {
        QFrame *logoPanel = nullptr;
        QLabel *logo = nullptr;
        QLabel *titleLabel = nullptr;
        QLabel *webSiteLink = nullptr; // opens the maker's web site
        QLabel *licenseLabel = nullptr;
    };
    const Controls &controls() const { return m_ui; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openWebSite();
    void onLinkEntered();
    void onLinkLeft();

    Controls m_ui;
};
