#include "panel/TForm1.h"
#include "shell/AppWindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Korvel Remote"));
    CreateAppWindows();
    Form1->show();
    const int status = QApplication::exec();
    DestroyAppWindows();
    return status;
}
