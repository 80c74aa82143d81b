// SPDX-License-Identifier: MIT
#include "gui/windows/AboutWindow.h"

#include "core/version/FileVersion.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/KorvelLogo.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace {
constexpr int kWidth = 546;
constexpr int kHeight = 497;
constexpr std::uint32_t kLinkHover = 0x800000; // navy
constexpr std::uint32_t kLinkNormal = Colors::Black;

} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QStringLiteral("About"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kWidth, kHeight);

    m_ui.logoPanel = new QFrame(this);
    m_ui.logoPanel->setObjectName(QStringLiteral("logoPanel"));
    m_ui.logoPanel->setFrameShape(QFrame::NoFrame);
    m_ui.logoPanel->setGeometry(32, 16, 480, 344);
    m_ui.logo = new QLabel(m_ui.logoPanel);
    m_ui.logo->setObjectName(QStringLiteral("logo"));
    m_ui.logo->setGeometry(m_ui.logoPanel->rect());
    m_ui.logo->setAlignment(Qt::AlignCenter);
    m_ui.logo->setPixmap(korvelLogo().scaled(m_ui.logoPanel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    m_ui.titleLabel = new QLabel(QStringLiteral("Korvel Vorero Zevav Evodo"), this);
    m_ui.titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_ui.titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(25);
    m_ui.titleLabel->setFont(titleFont);
    m_ui.titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_ui.titleLabel->setGeometry(0, 368, kWidth, 36);

    m_ui.webSiteLink
        = new QLabel(QStringLiteral("Visit the maker's web site: %1").arg(QStringLiteral(KORVEL_WEBSITE_HOST)), this);
    m_ui.webSiteLink->setObjectName(QStringLiteral("webSiteLink"));
    m_ui.webSiteLink->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_ui.webSiteLink->setGeometry(0, 420, kWidth, 24);
    m_ui.webSiteLink->setCursor(Qt::PointingHandCursor);
    WidgetStyle::setTextColor(m_ui.webSiteLink, Colors::fixedColor(kLinkNormal));
    m_ui.webSiteLink->installEventFilter(this);

    // Qt is used under the LGPL, which asks that users be told so and which version.
    m_ui.licenseLabel
        = new QLabel(QStringLiteral("Free software under the MIT licence. Uses Qt %1 under the GNU LGPL v3.")
                         .arg(QString::fromLatin1(qVersion())),
            this);
    m_ui.licenseLabel->setObjectName(QStringLiteral("licenseLabel"));
    m_ui.licenseLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_ui.licenseLabel->setGeometry(0, 452, kWidth, 24);
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::showWithNameAndVersion(const QString &appName, const QString &version, const QWidget *centreOn)
{
    const QString v = version.isEmpty() ? FileVersion::ofRunningProgram() : version;
    m_ui.titleLabel->setText(QStringLiteral("%1 V %2").arg(appName, v));
    if (centreOn)
        move(centreOn->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    show();
    raise();
}

bool AboutWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui.webSiteLink) {
        switch (event->type()) {
        case QEvent::Enter: onLinkEntered(); break;
        case QEvent::Leave: onLinkLeft(); break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && m_ui.webSiteLink->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                openWebSite();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::onLinkEntered()
{
    WidgetStyle::setTextColor(m_ui.webSiteLink, Colors::fixedColor(kLinkHover));
}

void AboutWindow::onLinkLeft()
{
    WidgetStyle::setTextColor(m_ui.webSiteLink, Colors::fixedColor(kLinkNormal));
}

void AboutWindow::openWebSite()
{
    // Whether a browser opened is not reported anywhere.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://" KORVEL_WEBSITE_HOST)));
}
