/*
 * Offers a grid of colours in a pop-up, and a button that holds one colour. The button makes a new
 * pop-up on each click, marks its own colour in it and listens for the pick; the pop-up sends the
 * pick first and then closes. Setting a colour from code is silent, while a different colour
 * picked by the user is also announced through ColorChanged.
 */
#include "QVXPlotColorPopupWell.h"

#include <QGridLayout>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace
{
QIcon Swatch(QVXColorRef color, const QSize& size)
{
    // Needs a non-empty size, since QPainter cannot paint on a null pixmap.
    QPixmap picture(size);
    picture.fill(QVXToQColor(color));
    QPainter painter(&picture);
    painter.setPen(Qt::darkGray);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so 1 is
    // taken off to keep the right and bottom edges inside.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(picture);
}
} // namespace

const std::array<QVXColorRef, QVXPlotColorPopupWell::ColumnCount * QVXPlotColorPopupWell::RowCount>&
QVXPlotColorPopupWell::Colors()
{
    static const std::array<QVXColorRef, ColumnCount* RowCount> colors = {
        QVXRGB(0, 0, 0),       QVXRGB(128, 0, 0),     QVXRGB(0, 128, 0),     QVXRGB(0, 0, 128),
        QVXRGB(128, 128, 0),   QVXRGB(0, 128, 128),   QVXRGB(128, 0, 128),   QVXRGB(255, 0, 0),
        QVXRGB(0, 0, 255),     QVXRGB(255, 255, 0),   QVXRGB(255, 0, 255),   QVXRGB(255, 0, 128),
        QVXRGB(255, 128, 0),   QVXRGB(0, 255, 128),   QVXRGB(128, 0, 255),   QVXRGB(0, 128, 255),
        QVXRGB(255, 128, 128), QVXRGB(128, 128, 255), QVXRGB(255, 128, 255), QVXRGB(128, 128, 128),
    };
    return colors;
}

QVXPlotColorPopupWell::QVXPlotColorPopupWell(QWidget* parent)
    : QVXPlotColorPopupWell(std::vector<QVXColorRef>(Colors().begin(), Colors().end()), ColumnCount, parent)
{
}

// The column count is raised to at least 1, because cell positions are found by dividing by it.
QVXPlotColorPopupWell::QVXPlotColorPopupWell(std::vector<QVXColorRef> colors, int columns, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_colors(std::move(colors)), m_columns(std::max(1, columns))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // The pop-up deletes itself on closing, so a pointer to it, such as the one OpenPopup returns,
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    for (int index = 0; index < static_cast<int>(m_colors.size()); ++index)
    {
        const QVXColorRef color = m_colors[index];
        auto* cell = new QToolButton(this);
        cell->setAutoRaise(true);
        cell->setCheckable(true);
        cell->setIconSize(QSize(16, 16));
        cell->setIcon(Swatch(color, cell->iconSize()));
        // Red sits in the lowest byte and blue in the third: 0x0080FF reads as 255, 128, 0.
        cell->setToolTip(
            QString("RGB %1, %2, %3").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg((color >> 16) & 0xFF));
        connect(cell, &QToolButton::clicked, this,
                [this, color]
                {
                    emit ColorPicked(color);
                    close();
                });
        // Cells fill row by row: with five columns, index 7 lands in row 1, column 2.
        grid->addWidget(cell, index / m_columns, index % m_columns);
        m_cells.push_back(cell);
    }
}

void QVXPlotColorPopupWell::SetCurrentColor(QVXColorRef color)
{
    // Cells and colours share one order, so an index fits both. A colour that is not in the grid
    // leaves every cell unchecked.
    for (std::size_t index = 0; index < m_cells.size(); ++index)
        m_cells[index]->setChecked(m_colors[index] == color);
}

QToolButton* QVXPlotColorPopupWell::Cell(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_cells.size()))
        return nullptr;
    return m_cells[index];
}

QVXColorWell::QVXColorWell(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, [this] { OpenPopup(); });
    ShowColor();
}

void QVXColorWell::SetColor(QVXColorRef color)
{
    // Only the three colour bytes are kept; the top byte is dropped.
    m_color = color & 0x00FFFFFF;
    ShowColor();
}

void QVXColorWell::SetPalette(std::vector<QVXColorRef> colors, int columns)
{
    m_palette = std::move(colors);
    m_paletteColumns = columns;
}

void QVXColorWell::ShowColor()
{
    // The lower limits keep the swatch from becoming empty or negative in size when the button is
    // very small.
    const QSize swatch(std::max(8, width() - 10), std::max(6, height() - 8));
    setIconSize(swatch);
    setIcon(Swatch(m_color, swatch));
}

void QVXColorWell::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    ShowColor();
}

QVXPlotColorPopupWell* QVXColorWell::OpenPopup()
{
    // An empty palette selects the built-in grid, and m_paletteColumns then plays no part.
    auto* popup = m_palette.empty() ? new QVXPlotColorPopupWell(this)
                                    : new QVXPlotColorPopupWell(m_palette, m_paletteColumns, this);
    popup->SetCurrentColor(m_color);
    connect(popup, &QVXPlotColorPopupWell::ColorPicked, this,
            [this](QVXColorRef color)
            {
                // Picking the colour already held sends no change notice.
                if (color == m_color)
                    return;
                SetColor(color);
                emit ColorChanged(color);
            });
    popup->adjustSize();
    // A pop-up is a window of its own, so its place is given in screen coordinates.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    return popup;
}
