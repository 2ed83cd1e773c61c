/*
 * Edits a chart's colours and its axis limits. The screen and print colour sets share one row of
 * buttons, and m_showingPrint says which set the buttons show now. ShowColors loads a set into the
 * buttons and TakeColors copies them back, which must happen before the other set is shown.
 * SetProperties fills the controls, and accept writes the visible colours and the limits into
 * m_properties before closing.
 */
#include "QVXGraphPropertiesDlg.h"

#include "QVXVTKColorButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace
{
constexpr int ForegroundButton = 1118;
constexpr int FirstTraceButton = 1120;
constexpr int LimitRange = 10000;
} // namespace

QVXGraphPropertiesDlg::QVXGraphPropertiesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("QVXGraphPropertiesDlg");
    setWindowTitle("Proprietà del grafico");
    auto* layout = new QGridLayout(this);

    auto* colours = new QGroupBox(this);
    auto* colourGrid = new QGridLayout(colours);
    const char* labels[] = {"Primo piano", "Sfondo"};
    for (int index = 0; index < TraceCount + 2; ++index)
    {
        auto* button = new QVXVTKColorButton(colours);
        // The object names run on from 1118 in index order, which ColorButton depends on to turn
        // an id back into an index.
        button->setObjectName(QString::number(ForegroundButton + index));
        button->setMinimumSize(40, 22);
        connect(button, &QPushButton::clicked, button, [button] { button->SelectColor(); });
        m_colorButtons[size_t(index)] = button;
        const QString text = index < 2
                                 ? QString(labels[index])
                                 : QString("%1 %2").arg(index < 6 ? "Y" : "Y2").arg((index - 2) % 4 + 1);
        // The two general colours take rows 0 and 1 and the traces follow in groups of four. Index
        // 7 is labelled "Y2 2" and goes to row 3, column 2.
        const int row = index < 2 ? index : (index - 2) % 4 + 2;
        const int column = index < 6 ? 0 : 2;
        colourGrid->addWidget(new QLabel(text, colours), row, column);
        colourGrid->addWidget(button, row, column + 1);
    }
    m_screenRadio = new QRadioButton("Grafico", colours);
    m_screenRadio->setObjectName("1128");
    m_printRadio = new QRadioButton("Stampa", colours);
    m_printRadio->setObjectName("1129");
    m_screenRadio->setChecked(true);
    // The Y2 traces start at row 2, which leaves the two cells above them free for the radios.
    colourGrid->addWidget(m_screenRadio, 0, 2);
    colourGrid->addWidget(m_printRadio, 1, 2);
    // Radio buttons with the same parent exclude each other, so the print button's toggled signal
    // reports a switch in either direction.
    connect(m_printRadio, &QRadioButton::toggled, this,
            [this](bool print)
            {
                // SetProperties clears m_showingPrint before it checks the screen radio. The
                // signal this may raise ends here, so old button colours are not copied over the
                // new properties.
                if (print == m_showingPrint)
                    return;
                // The set being left keeps what it shows.
                TakeColors(m_showingPrint ? m_properties.print : m_properties.screen);
                m_showingPrint = print;
                ShowColors(print ? m_properties.print : m_properties.screen);
            });
    layout->addWidget(colours, 0, 0, 1, 2);

    const char* limitLabels[] = {"Y Max", "Y Min", "Y2 Max", "Y2 Min"};
    for (int index = 0; index < 4; ++index)
    {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QString::number(1110 + 2 * index));
        spin->setRange(-LimitRange, LimitRange);
        m_limits[size_t(index)] = spin;
        layout->addWidget(new QLabel(limitLabels[index], this), 1 + index, 0);
        layout->addWidget(spin, 1 + index, 1);
    }
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QVXGraphPropertiesDlg::accept);
    auto* cancel = new QPushButton("Annulla", this);
    cancel->setObjectName("2");
    connect(cancel, &QPushButton::clicked, this, &QVXGraphPropertiesDlg::reject);
    layout->addWidget(ok, 5, 0);
    layout->addWidget(cancel, 5, 1);
    // Loads the default properties into the controls; it must come after the buttons, radios and
    // spins exist.
    SetProperties(m_properties);
}

QVXVTKColorButton& QVXGraphPropertiesDlg::ColorButton(int id) const
{
    // Id 1120 gives index 2, the first trace. An id outside the range is clamped to the first or
    // last button, so the array access stays in bounds.
    return *m_colorButtons[size_t(std::clamp(id - ForegroundButton, 0, TraceCount + 1))];
}

void QVXGraphPropertiesDlg::SetProperties(const Properties& properties)
{
    m_properties = properties;
    // Must be cleared before the radio changes, or the toggle handler would overwrite the screen
    // or print set with what the buttons still show.
    m_showingPrint = false;
    m_screenRadio->setChecked(true);
    ShowColors(m_properties.screen);
    // Spins hold maximum then minimum per axis.
    m_limits[0]->setValue(properties.limits[1]);
    m_limits[1]->setValue(properties.limits[0]);
    m_limits[2]->setValue(properties.limits[3]);
    m_limits[3]->setValue(properties.limits[2]);
}

void QVXGraphPropertiesDlg::ShowColors(const ColorSet& colors)
{
    m_colorButtons[0]->SetColor(colors.foreground);
    m_colorButtons[1]->SetColor(colors.background);
    for (int trace = 0; trace < TraceCount; ++trace)
        m_colorButtons[size_t(trace + 2)]->SetColor(colors.traces[size_t(trace)]);
    for (QVXVTKColorButton* button : m_colorButtons)
        button->update();
}

void QVXGraphPropertiesDlg::TakeColors(ColorSet& colors) const
{
    colors.foreground = m_colorButtons[0]->GetColor();
    colors.background = m_colorButtons[1]->GetColor();
    // Trace buttons start two places in, after foreground and background, the same offset
    // ShowColors uses.
    for (int trace = 0; trace < TraceCount; ++trace)
        colors.traces[size_t(trace)] =
            m_colorButtons[size_t(trace + FirstTraceButton - ForegroundButton)]->GetColor();
}

void QVXGraphPropertiesDlg::accept()
{
    // Only the visible set needs taking, as the hidden one was stored when the user switched away
    // from it.
    TakeColors(m_showingPrint ? m_properties.print : m_properties.screen);
    for (int axis = 0; axis < 2; ++axis)
    {
        int maximum = m_limits[size_t(2 * axis)]->value();
        int minimum = m_limits[size_t(2 * axis + 1)]->value();
        // Limits entered the wrong way round are swapped, not refused: a maximum of -5 with a
        // minimum of 20 is stored as -5 to 20. Equal values pass unchanged.
        if (maximum < minimum)
            std::swap(maximum, minimum);
        m_properties.limits[size_t(2 * axis)] = minimum;
        m_properties.limits[size_t(2 * axis + 1)] = maximum;
    }
    QDialog::accept();
}
