/*
 * Shows the about window: a logo, a title line with name and version, and a label that acts as a
 * link. The constructor lays everything out once at fixed positions; ShowWithAppNameAndVersion
 * then fills in the title, centres the window on the order panel and shows it. Mouse events of the
 * label arrive through eventFilter, which passes them to the handlers that change its colour or
 * open the web site. The version is read from the running program when the caller gives none.
 */
#include "shell/TAboutForm.h"

#include "panel/TForm1.h"
#include "shell/Colors.h"
#include "shell/FileVersion.h"
#include "shell/KorvelLogo.h"
#include "shell/WidgetStyle.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

// Set and cleared by CreateAppWindows and DestroyAppWindows; null outside that span.
TAboutForm *AboutForm = nullptr;

namespace {
// The size is used both for the fixed window size and for centring, so the two stay in step.
constexpr int kWidth = 546;
constexpr int kHeight = 497;
constexpr std::uint32_t kLinkHover = 0x800000; // navy
constexpr std::uint32_t kLinkNormal = Colors::clBlack;

} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    // Keeps this window out of Qt's decision to quit when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kWidth, kHeight);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(32, 16, 480, 344);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Panel1->rect());
    Image1->setAlignment(Qt::AlignCenter);
    // Keeping the aspect ratio can leave the picture smaller than the 480 by 344 panel in one
    // direction; the centre alignment then shares out the free space.
    Image1->setPixmap(korvelLogo().scaled(Panel1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    AppLabel = new QLabel(QStringLiteral("Korvel Vorero Zevav Evodo"), this);
    AppLabel->setObjectName(QStringLiteral("AppLabel"));
    QFont titleFont = AppLabel->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(25);
    AppLabel->setFont(titleFont);
    AppLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    AppLabel->setGeometry(0, 368, kWidth, 36);

    Label2
        = new QLabel(QStringLiteral("Visit the maker's web site: %1").arg(QStringLiteral(KORVEL_WEBSITE_HOST)), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setGeometry(0, 420, kWidth, 24);
    Label2->setCursor(Qt::PointingHandCursor);
    WidgetStyle::setTextColor(Label2, Colors::fromBgr(kLinkNormal));
    // QLabel has no signal for a plain click, so the window watches the label's events itself.
    Label2->installEventFilter(this);
}

TAboutForm::~TAboutForm() = default;

void TAboutForm::ShowWithAppNameAndVersion(const QString &appName, const QString &version)
{
    const QString v = version.isEmpty() ? GetFileVersionString() : version;
    AppLabel->setText(QStringLiteral("%1 V %2").arg(appName, v));
    // The position is the panel's centre less half of this window's size: for a centre at (800,
    // 500) the top left corner goes to (527, 252). Without an order panel the window stays where
    // it is.
    if (Form1)
        move(Form1->frameGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    show();
    raise();
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2) {
        switch (event->type()) {
        case QEvent::Enter: Label2MouseEnter(); break;
        case QEvent::Leave: Label2MouseLeave(); break;
        case QEvent::MouseButtonRelease:
            // Qt sends the release to the label where the button was pressed, even if the pointer
            // has left it by then. Checking the position lets the user cancel a click by dragging
            // away.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && Label2->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                Label2Click();
            break;
        default: break;
        }
    }
    // The event is only observed, not consumed, so the label still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void TAboutForm::Label2MouseEnter()
{
    WidgetStyle::setTextColor(Label2, Colors::fromBgr(kLinkHover));
}

void TAboutForm::Label2MouseLeave()
{
    WidgetStyle::setTextColor(Label2, Colors::fromBgr(kLinkNormal));
}

void TAboutForm::Label2Click()
{
    // Whether a browser opened is not reported anywhere.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://" KORVEL_WEBSITE_HOST)));
}

QString GetFileVersionString()
{
    // The running file itself, even if it was renamed or replaced since it started.
    return FileVersion::readFromFile(QStringLiteral("/proc/self/exe"));
}
