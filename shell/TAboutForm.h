#pragma once

#include <QWidget>

class QLabel;

// The about window: the maker's picture, the program's name and version, a link.
class TAboutForm : public QWidget
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);
    ~TAboutForm() override;

    void ShowWithAppNameAndVersion(const QString &appName, const QString &version);

    QLabel *AppLabel = nullptr;
};

// The running program file's version ("1.0.6.1"), or "" when the file carries none.
QString GetFileVersionString();

extern TAboutForm *AboutForm;
