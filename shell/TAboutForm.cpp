#include "shell/TAboutForm.h"

#include <QLabel>

TAboutForm *AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("About"));
    AppLabel = new QLabel(QStringLiteral("Korvel Vorero Zevav Evodo"), this);
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::ShowWithAppNameAndVersion(const QString &appName, const QString &version)
{
    const QString v = version.isEmpty() ? GetFileVersionString() : version;
    AppLabel->setText(QStringLiteral("%1 V %2").arg(appName, v));
    show();
}

QString GetFileVersionString()
{
    return QString();
}
