#include "QVXSplashscreen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace
{
QPixmap StartPicture(QSize size, bool alternative)
{
    QPixmap picture(size);
    picture.fill(alternative ? QColor(20, 60, 110) : QColor(10, 90, 80));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, "Stravo");
    return picture;
}
} // namespace

QVXSplashscreen::QVXSplashscreen(bool alternativePicture, QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize(800, 600);
    setFixedSize(size);
    move(0, 0);

    m_picture = new QPushButton(this);
    m_picture->setGeometry(rect());
    m_picture->setFlat(true);
    m_picture->setIcon(QIcon(StartPicture(size, alternativePicture)));
    m_picture->setIconSize(size);
    m_picture->setDefault(true);
    connect(m_picture, &QPushButton::clicked, this, &QDialog::accept);

    auto* version = new QLabel("Stravo v1.1.0.11", this);
    version->setStyleSheet("QLabel { color: white; }");
    version->adjustSize();
    version->move(size.width() - version->width() - 12, size.height() - version->height() - 12);
}

QVXSplashscreen::~QVXSplashscreen() = default;
