#include "QVXSplashscreen.h"

#include "QVXStravoStrings.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace
{
constexpr double TITLE_POINTS = 48.0;
constexpr double HINT_POINTS = 20.0;

// The picture covers the page, which covers the screen, and the version
// sits in its bottom right corner; the rectangles are those of an 800 by
// 600 screen. The picture's caption is its tip.
const QVXControlEntry CONTROLS[] = {
    {QVXSplashscreen::IDOK, QVXControlKind::Button, IDS_SPLASH_TOUCH_ME, nullptr, {0, 0, 256, 192}},
    {QVXSplashscreen::IDC_VERSION, QVXControlKind::Label, IDS_SPLASH_VERSION, nullptr, {160, 180, 92, 8}},
    {QVXSplashscreen::IDC_TOUCH_HINT,
     QVXControlKind::Label,
     0,
     "Touch the screen to start",
     {0, 124, 256, 20}},
};
constexpr int VERSION_MARGIN_PIXELS = 12;

QFont TitleFont(const QFont& base, double scale)
{
    QFont font = base;
    font.setPointSizeF(TITLE_POINTS * scale);
    font.setBold(true);
    return font;
}

QPixmap StartPicture(QSize size, bool alternative, double scale)
{
    QPixmap picture(size);
    picture.fill(alternative ? QColor(20, 60, 110) : QColor(10, 90, 80));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(TitleFont(painter.font(), scale));
    painter.drawText(picture.rect(), Qt::AlignCenter, "Stravo");
    return picture;
}
} // namespace

QVXSplashscreen::QVXSplashscreen(bool alternativePicture, QWidget* parent)
    : QVXTouchPage(parent), m_alternativePicture(alternativePicture)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize(800, 600);
    SetAvailableArea(QRect(QPoint(0, 0), size));
    SetDesignPixels(size);
    OnInitDialog();
}

QVXSplashscreen::~QVXSplashscreen() = default;

void QVXSplashscreen::CreateControls()
{
    BuildControls(CONTROLS);
    m_picture = ControlAs<QPushButton>(IDOK);
    m_picture->setGeometry(rect());
    m_picture->setToolTip(m_picture->text());
    m_picture->setText(QString());
    m_picture->setFlat(true);
    m_picture->setIcon(QIcon(StartPicture(m_picture->size(), m_alternativePicture, Scale())));
    m_picture->setIconSize(m_picture->size());
    m_picture->setDefault(true);
    connect(m_picture, &QPushButton::clicked, this, &QDialog::accept);

    m_version = ControlAs<QLabel>(IDC_VERSION);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_version->setStyleSheet("QLabel { color: white; }");
    m_version->adjustSize();
    m_version->move(width() - m_version->width() - VERSION_MARGIN_PIXELS,
                    height() - m_version->height() - VERSION_MARGIN_PIXELS);
    // Above the picture, which the table builds first.
    m_version->raise();

    // Said on the picture itself: a tip shows only to a pointer that rests.
    // A touch on the words still reaches the picture.
    m_touchHint = ControlAs<QLabel>(IDC_TOUCH_HINT);
    m_touchHint->setAlignment(Qt::AlignCenter);
    QFont hintFont = m_touchHint->font();
    hintFont.setPointSizeF(HINT_POINTS * Scale());
    m_touchHint->setFont(hintFont);
    m_touchHint->setStyleSheet("QLabel { color: white; }");
    m_touchHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Under the title, which stands in the middle of the picture.
    const int titleHeight = QFontMetrics(TitleFont(QGuiApplication::font(), Scale())).height();
    const int hintHeight = QFontMetrics(hintFont).height() * 3 / 2;
    m_touchHint->setGeometry(0, (height() + titleHeight) / 2, width(), hintHeight);
    m_touchHint->raise();
}
