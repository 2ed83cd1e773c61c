/*
 * Works out where a fixed-size page design goes on the screen, then builds a dialog at that place
 * and scale. exec runs OnInitDialog before the modal loop starts. OnInitDialog computes the
 * placement, shrinks the font, creates the builder and only then calls the hooks that create and
 * fill the controls. BuildControls and AttachKeyboard use that builder, so they can run from
 * CreateControls on but not earlier. A design size or available area counts only when set before
 * this first run.
 */
#include "QVXTouchPage.h"

#include "QVXVTKKeyboardPnl.h"

#include <QFont>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

QVXPagePlacement QVXPlacePage(const QRect& available, const QSize& design)
{
    QVXPagePlacement placement;
    // An empty area or design would give a zero scale or a division by zero, so the design goes at
    // the origin at scale 1.
    if (available.isEmpty() || design.isEmpty())
    {
        placement.geometry = QRect(QPoint(0, 0), design);
        return placement;
    }
    // The 1.0 keeps a page from being enlarged. A design of 800 by 600 in an area of 640 by 600
    // gives min(1, 0.8, 1) = 0.8: a page of 640 by 480, placed 60 pixels below the area's top.
    placement.scale = std::min(
        {1.0, double(available.width()) / design.width(), double(available.height()) / design.height()});
    const QSize size(int(std::lround(design.width() * placement.scale)),
                     int(std::lround(design.height() * placement.scale)));
    placement.geometry =
        QRect(available.x() + (available.width() - size.width()) / 2,
              available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
    return placement;
}

QVXTouchPage::QVXTouchPage(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_keyboard.AddPage(this);
}

QVXTouchPage::~QVXTouchPage() = default;

void QVXTouchPage::SetDesignUnits(const QSize& units, QVXDialogFont font)
{
    m_designUnits = units;
    m_font = font;
}

void QVXTouchPage::OnInitDialog()
{
    // A caller may run this before exec, which runs it again; the flag keeps the controls from
    // being built twice.
    if (m_initialized)
        return;
    m_initialized = true;
    QRect available = m_availableArea;
    if (available.isEmpty() && screen() != nullptr)
        available = screen()->availableGeometry();
    const QSize design =
        m_designPixels.isValid()
            ? m_designPixels
            : QVXDialogUnitsToPixels(0, 0, m_designUnits.width(), m_designUnits.height(), m_font).size();
    m_placement = QVXPlacePage(available, design);
    if (m_placement.scale < 1.0)
    {
        QFont smaller = font();
        smaller.setPointSizeF(smaller.pointSizeF() * m_placement.scale);
        setFont(smaller);
    }
    m_builder = std::make_unique<QVXControlBuilder>(this, m_placement.scale, m_font);
    // Fixed before CreateControls, so the hooks can already lay out against the final size.
    setFixedSize(m_placement.geometry.size());

    CreateControls();
    LoadSettings();
    FillFromDomain();

    move(m_placement.geometry.topLeft());
    raise();
}

int QVXTouchPage::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void QVXTouchPage::OnBack()
{
    reject();
}

void QVXTouchPage::BuildControls(std::span<const QVXControlEntry> table, QVXStringSource strings)
{
    for (const QVXControlEntry& entry : table)
    {
        QWidget* control = m_builder->Build(entry, strings);
        if (entry.kind != QVXControlKind::BackButton)
            continue;
        // The cast is unchecked and relies on the builder making a push button for this kind.
        m_backButton = static_cast<QPushButton*>(control);
        connect(m_backButton, &QPushButton::clicked, this, [this] { OnBack(); });
    }
}

QVXVTKKeyboardPnl* QVXTouchPage::AttachKeyboard(const QRect& units)
{
    auto* keyboard = new QVXVTKKeyboardPnl(this);
    keyboard->CreatePanel(this);
    keyboard->setGeometry(m_builder->Pixels(units));
    m_keyboard.SetKeyboard(keyboard);
    return keyboard;
}

void QVXTouchPage::AddKeyboardField(QWidget* field, int inputType)
{
    m_keyboard.AddField(field, inputType);
}
