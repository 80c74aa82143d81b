// SPDX-License-Identifier: MIT
#include "gui/windows/AboutWindow.h"
#include "core/version/FileVersion.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Checks how a program file's version is read and how the about window shows it, along with the
// window's link line. The version cases prepare files in a temporary directory, from a good
// program to one that does not exist, and expect an empty string wherever no version can be read.
// The window cases inspect the widgets directly and send them synthetic enter, leave and click
// events. A click would open a browser, so this recorder is registered as the handler for https
// and keeps the addresses it is given.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// QFile::copy refuses to overwrite, so an older target is removed first. A failed copy returns an
// empty path, which cannot yield the expected version, and so shows up in the case that uses it.
QString copyOf(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) ? to : QString();
}

TEST(FileVersion, ReadsTheVersionNoteOfAProgramFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = QStringLiteral(KORVEL_REMOTE_BIN);

    // Removing the note section leaves a complete program that merely lacks a version. The exit
    // code is asserted, because without the output file this case would just repeat the
    // missing-file one.
    const QString stripped = dir.filePath(QStringLiteral("without-version"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(KORVEL_OBJCOPY),
                  { QStringLiteral("--remove-section=.note.korvel.version"), program, stripped }),
        0);

    const QString truncated = dir.filePath(QStringLiteral("truncated"));
    {
        // The inner block closes both files, which flushes the output before anything reads it.
        QFile in(program);
        QFile out(truncated);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        // With 100 bytes kept, the start of the file still looks like a program, but what its
        // headers refer to lies beyond the end.
        out.write(in.read(100));
    }
    const QString text = dir.filePath(QStringLiteral("text"));
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("#!/bin/sh\necho Korvel\n");
    }

    struct Case
    {
        QString path;
        QString expected;
    };
    // The renamed copy must give the same version as the original, so the result has to come from
    // the content and not from the file name.
    const Case cases[] = {
        { program, QStringLiteral(KORVEL_EXPECTED_VERSION) },
        { copyOf(program, dir.filePath(QStringLiteral("renamed"))), QStringLiteral(KORVEL_EXPECTED_VERSION) },
        { stripped, QString() },
        { truncated, QString() },
        { text, QString() },
        { dir.filePath(QStringLiteral("missing")), QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileVersion::readFromFile(c.path), c.expected) << c.path.toStdString();
}

TEST(AboutWindow, TitleLineCarriesNameAndVersion)
{
    // This test program carries no version note, like a program file without version data.
    ASSERT_EQ(FileVersion::ofRunningProgram(), QString());

    AboutWindow about;
    EXPECT_EQ(about.size(), QSize(546, 497));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.controls().licenseLabel->text(),
        QStringLiteral("Free software under the MIT licence. Uses Qt %1 under the GNU LGPL v3.").arg(qVersion()));

    struct Case
    {
        QString version;
        QString title;
    };
    // Without a version the title still ends in "V " with its trailing space.
    const Case cases[] = {
        { QString(), QStringLiteral("Korvel Vorero Zevav Evodo V ") },
        { QStringLiteral("1.0.6.1"), QStringLiteral("Korvel Vorero Zevav Evodo V 1.0.6.1") },
    };
    for (const Case &c : cases) {
        about.showWithNameAndVersion(QStringLiteral("Korvel Vorero Zevav Evodo"), c.version, nullptr);
        EXPECT_EQ(about.controls().titleLabel->text(), c.title);
        EXPECT_TRUE(about.isVisible());
        // The same window object is shown again in the next round, so closing has to hide it and
        // leave it usable.
        about.close();
        EXPECT_FALSE(about.isVisible());
    }
}

TEST(AboutWindow, NoticeLineActsAsALink)
{
    AboutWindow about;
    about.show();
    // Reads the palette afresh at each call, because the colour changes with the events below.
    const auto textColor = [&] { return about.controls().webSiteLink->palette().color(QPalette::WindowText); };
    EXPECT_EQ(textColor(), QColor(0, 0, 0));

    const QPointF inside(5, 5);
    // The enter event is built by hand, so the hover colour does not depend on where the real
    // cursor is.
    QEnterEvent enter(inside, inside, about.controls().webSiteLink->mapToGlobal(inside));
    QCoreApplication::sendEvent(about.controls().webSiteLink, &enter);
    EXPECT_EQ(textColor(), QColor(0, 0, 128));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(about.controls().webSiteLink, &leave);
    EXPECT_EQ(textColor(), QColor(0, 0, 0));

    UrlRecorder recorder;
    // Qt calls the handler's slot by its name, given as a string, so renaming the slot breaks this
    // without a compile error.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    const QPointF global = about.controls().webSiteLink->mapToGlobal(inside);
    QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(about.controls().webSiteLink, &press);
    QCoreApplication::sendEvent(about.controls().webSiteLink, &release);
    // The handler is removed before the assertion, which may return early, and before the recorder
    // goes out of scope. Otherwise Qt would keep a pointer to a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.front(), QUrl(QStringLiteral("https://" KORVEL_WEBSITE_HOST)));
}

} // namespace

#include "AboutWindowTest.moc"
