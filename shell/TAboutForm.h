#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// The about window: the maker's picture, the program's name and version, a link.
class TAboutForm : public QWidget
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    // Sets the title line to "<name> V <version>" (the program file's version when the
    // version given is empty) and shows the window, not modal, centred on the main window.
    void ShowWithAppNameAndVersion(const QString &appName, const QString &version);

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *AppLabel = nullptr;
    QLabel *Label2 = nullptr; // notice line, opens the maker's web site

public slots:
    void Label2Click();
    void Label2MouseEnter();
    void Label2MouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The running program file's version ("1.0.6.1"), or "" when the file carries none.
QString GetFileVersionString();

extern TAboutForm *AboutForm;
