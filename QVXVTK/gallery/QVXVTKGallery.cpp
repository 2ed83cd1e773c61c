// Renders every control, the calibration dialog and printed pages into a
// folder as PNG and PDF files, so a person can look at them. The charts
// have their own gallery beside the chart layer.
//   QVXVTKGallery <folder>

#include "QVXVTKButton.h"
#include "QVXVTKColorButton.h"
#include "QVXVTKComboBox.h"
#include "QVXVTKEdit.h"
#include "QVXVTKGXAutoCalDlg.h"
#include "QVXVTKGXCalResultsPnl.h"
#include "QVXVTKHWSelDlg.h"
#include "QVXVTKHardwarePnl.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKPrint.h"
#include "QVXVTKSlider.h"
#include "QVXVTKSpreadSheet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
// Set once by main before the first picture is made; Save builds its paths from it.
QString outputFolder;
// A failed picture is counted and the run goes on; main turns the count into the exit code.
int failures = 0;

void Save(const QImage& image, const QString& name)
{
    QString path = QDir(outputFolder).filePath(name);
    // Qt picks the image format from the ending of the name, so the names passed in must carry
    // one.
    if (!image.save(path))
    {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

void SaveWidget(QWidget& widget, const QString& name)
{
    // The widget is shown and its waiting events are handled first, so that layouts and sizes are
    // settled before the picture is taken. Hiding it afterwards lets the same widget be shown
    // again in another state.
    widget.show();
    QApplication::processEvents();
    Save(widget.grab().toImage(), name);
    widget.hide();
}

void Controls()
{
    QWidget panel;
    panel.resize(420, 250);
    auto* layout = new QVBoxLayout(&panel);
    auto* button = new QVXVTKButton(QStringLiteral("Aceptar"));
    button->SetFaceColor(0x80FFFF);
    button->SetTextColor(0x800000);
    auto* disabled = new QVXVTKButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto* colour = new QVXVTKColorButton;
    colour->SetColor(0x00A0FF);
    auto* combo = new QVXVTKComboBox;
    combo->AddItemAndData("Litres", 1);
    combo->AddItemAndData("Millilitres", 2);
    combo->SelectItemByData(1);
    auto* edit = new QVXVTKEdit;
    edit->SetEditFPVal(2.346, 2);
    // Slider and label are placed by hand in a widget without a layout, because DisplayVal moves
    // the label itself and a layout could move it back.
    auto* row = new QWidget;
    auto* slider = new QVXVTKSlider(Qt::Horizontal, row);
    slider->setGeometry(0, 20, 300, 30);
    auto* value = new QLabel(row);
    value->setGeometry(310, 20, 60, 20);
    slider->SetupRichBuddy(value, 0xFFFFFF, 0x008000, 0x0000FF);
    // One decimal gives the positions 0 to 100 with ticks at 0, 20, 40, 60 and 80, and the 6.5
    // below puts the thumb at 65. The label is attached before DisplayVal, or it would stay empty.
    slider->SetupSlider(0.0, 10.0, 1, 5);
    slider->DisplayVal(6.5);
    // A plain widget without a layout has no size hint, so the box layout could squeeze the row to
    // nothing.
    row->setMinimumHeight(60);
    for (QWidget* widget : std::initializer_list<QWidget*>{button, disabled, colour, combo, edit, row})
        layout->addWidget(widget);
    SaveWidget(panel, QStringLiteral("controls.png"));

    QWidget host;
    host.resize(600, 220);
    auto* field = new QLineEdit(&host);
    field->setGeometry(10, 5, 300, 24);
    field->setText(QStringLiteral("Typed on the panel"));
    // The keyboard is a local object shown inside host. Declared after host, it is destroyed
    // first, so host does not try to delete it as a child.
    QVXVTKKeyboardPnl keyboard;
    keyboard.CreatePanel(&host);
    keyboard.setGeometry(5, 40, 590, 170);
    keyboard.SetInputFocus(field, QVXVTKKeyboardPnl::Text);
    SaveWidget(host, QStringLiteral("keyboard.png"));
    // The same field is named again as another kind, so that the second picture shows the keys
    // enabled for a list.
    keyboard.SetInputFocus(field, QVXVTKKeyboardPnl::ListSelection);
    SaveWidget(host, QStringLiteral("keyboard-list-field.png"));

    QVXVTKHWSelDlg dialog;
    dialog.SetPnlConfig(QVXVTKHardwarePnl::CONFIG_MODELS);
    dialog.SetHwType(HARDWARE_TYPE(17));
    dialog.SetComPort(HARDWARE_COM_PORT(3));
    dialog.OnInitDialog();
    dialog.resize(460, 150);
    SaveWidget(dialog, QStringLiteral("hardware-selection.png"));

    QVXVTKSpreadSheet grid;
    QVXVTKSpreadModel& sheet = grid.Sheet();
    // The heading column and row come on top of these counts: the grid has columns 0 to 3 and rows
    // 0 to 4.
    sheet.SetMaxCols(3);
    sheet.SetMaxRows(4);
    const char* headings[] = {"", "Measured", "Predicted", "%Pred"};
    for (int column = 0; column <= 3; ++column)
    {
        // The model works on a current cell: SetCol and SetRow choose it, and the calls after them
        // apply to it.
        sheet.SetCol(column);
        sheet.SetRow(0);
        sheet.SetText(headings[column]);
        sheet.SetFontBold(true);
        sheet.SetCellType(QVXVTKSpreadModel::CELL_TYPE_CENTRED);
    }
    const char* names[] = {"FVC (L)", "FEV1 (L)", "FEV1/FVC (%)", "PEF (L/s)"};
    const double values[4][3] = {{4.21, 4.55, 93}, {3.12, 3.70, 84}, {74, 81, 91}, {7.9, 9.1, 87}};
    for (int line = 1; line <= 4; ++line)
    {
        sheet.SetCol(0);
        sheet.SetRow(line);
        sheet.SetText(names[line - 1]);
        for (int column = 1; column <= 3; ++column)
        {
            // The row is still the one set above, so only the column has to change.
            sheet.SetCol(column);
            // The number is written with up to six significant digits and no trailing zeros, so
            // 3.70 shows as 3.7.
            sheet.SetText(QString::number(values[line - 1][column - 1]).toStdString());
            sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_RIGHT);
            sheet.SetCellBorderType(QVXVTKSpreadModel::BORDER_BOTTOM);
        }
    }
    // This is the %Pred cell of the FEV1 line, with the value 84; it gets colours of its own to
    // show a marked cell.
    sheet.SetCol(3);
    sheet.SetRow(2);
    sheet.SetBackColor(0x0000FF);
    sheet.SetForeColor(0xFFFFFF);
    // Sized only after the cells are filled in, to the space the whole grid needs.
    grid.resize(grid.ContentSize());
    SaveWidget(grid, QStringLiteral("grid.png"));
}

// Fills the dialog with sample data for two panels, 0 for O2 and 1 for CO2. The curves are
// computed, and the figures in the tables are chosen to fit them.
void FillAutoCal(QVXVTKGXAutoCalDlg& dialog)
{
    dialog.SetCalTime(QVXOleDateTime(2013, 3, 5, 14, 30, 0));
    dialog.SetupInputSpread(2, 2);
    dialog.SetInputColHdr(1, "O2 (%)");
    dialog.SetInputColHdr(2, "CO2 (%)");
    dialog.SetInputRowHdr(1, "Cal gas");
    dialog.SetInputRowHdr(2, "Room air");
    dialog.SetInputVal(1, 1, 2, 16.0);
    dialog.SetInputVal(1, 2, 2, 4.0);
    dialog.SetInputVal(2, 1, 2, 20.93);
    dialog.SetInputVal(2, 2, 2, 0.03);
    std::vector<double> oxygen, carbonDioxide;
    for (int point = 0; point < 80; ++point)
    {
        // The 80 points are 0.2 apart and end at 15.8. Oxygen falls from 20.93 towards 16.0 with
        // the time constant 1.2, and carbon dioxide rises from 0.03 towards 4.0 with the time
        // constant 1.0.
        double time = point * 0.2;
        oxygen.push_back(20.93 - 4.93 * (1.0 - std::exp(-time / 1.2)));
        carbonDioxide.push_back(0.03 + 3.97 * (1.0 - std::exp(-time / 1.0)));
    }
    dialog.SetupPanel(0, "SN 0412", 3, true, true);
    dialog.SetSpreadRow(0, 1, "Gain", 3, 1.012, 0.9, 1.1);
    // The lowest double stands for no lower limit. The value 2.76 is above the upper limit 2.5,
    // while the 2.31 of the second panel is below it, so the report shows both cases.
    dialog.SetSpreadRow(0, 2, "T90 (s)", 2, 2.76, -1.7976931348623157e308, 2.5);
    dialog.SetSpreadRow(0, 3, "Delay (s)", 2, 0.84, 0.2, 1.5);
    // The marked point lies on the curve: 90 percent of the change is reached at 1.2 * ln 10,
    // about 2.76, where oxygen is 20.93 - 0.9 * 4.93, about 16.5. Change the curve, the T90 row
    // and this point together.
    dialog.SetupGraph(0, 16.0, 20.93, 16.0, {2.76}, {16.5}, oxygen, 0, 80, 0.2);
    dialog.SetupPanel(1, "SN 1187", 3, true, true);
    dialog.SetSpreadRow(1, 1, "Gain", 3, 0.987, 0.9, 1.1);
    dialog.SetSpreadRow(1, 2, "T90 (s)", 2, 2.31, -1.7976931348623157e308, 2.5);
    dialog.SetSpreadRow(1, 3, "Delay (s)", 2, 0.81, 0.2, 1.5);
    // Here 90 percent is reached at ln 10, about 2.3, where the value is 0.03 + 0.9 * 3.97, about
    // 3.6.
    dialog.SetupGraph(1, 0.03, 4.0, 16.0, {2.31}, {3.6}, carbonDioxide, 0, 80, 0.2);
}

void AutoCal()
{
    QVXVTKGXAutoCalDlg dialog;
    FillAutoCal(dialog);
    dialog.OnInitDialog();
    dialog.resize(760, 560);
    SaveWidget(dialog, QStringLiteral("gx-autocal-dialog.png"));

    // The same report on A4 pictures at 150 and 600 dots per inch and in a PDF.
    struct Picture
    {
        int dotsPerInch;
        const char* name;
    };
    for (Picture picture : {Picture{150, "print-page.png"}, Picture{600, "print-page-600dpi.png"}})
    {
        QVXVTKPrint print;
        QRect page;
        // The margins are in 1/600 inch whatever the resolution, so 150 is a quarter inch in both
        // pictures and the two pages can be compared.
        if (!print.Init(std::make_unique<QVXPrintImageTarget>(QPageSize(QPageSize::A4), picture.dotsPerInch),
                        "GXAutoCal Report", 16, "Arial", 150, 150, 150, 150, page, 1))
        {
            std::fprintf(stderr, "Cannot start the picture print job\n");
            ++failures;
            // Leaves the whole function, so the remaining picture and the PDF are left out as
            // well; main still goes on to PrintCanvas.
            return;
        }
        dialog.PrintReport(print, page);
        print.Cleanup();
        // The target is still held by print after Cleanup, so the picture must be saved before
        // print goes out of scope. The cast is right because this job was opened on an image
        // target. Only the first page is saved.
        Save(static_cast<QVXPrintImageTarget*>(print.Target())->Pages().front(),
             QString::fromLatin1(picture.name));
    }
    {
        // The writer is made here and not by PdfFileTarget, which would stop to ask before
        // replacing the file of an earlier run.
        auto writer =
            std::make_unique<QPdfWriter>(QDir(outputFolder).filePath(QStringLiteral("print-page.pdf")));
        writer->setResolution(600);
        writer->setPageSize(QPageSize(QPageSize::A4));
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        QVXVTKPrint print;
        QRect page;
        if (!print.Init(std::make_unique<QVXPrintPagedTarget>(std::move(writer)), "GXAutoCal Report", 16,
                        "Arial", 150, 150, 150, 150, page, 1))
        {
            std::fprintf(stderr, "Cannot start the PDF print job\n");
            ++failures;
            return;
        }
        dialog.PrintReport(print, page);
        print.Cleanup();
    }
}

// Formatted text, shapes and calibration blocks of the print class.
void PrintCanvas()
{
    QVXVTKPrint print;
    QRect page;
    if (!print.Init(std::make_unique<QVXPrintImageTarget>(QPageSize(QPageSize::A4), 150), "Print canvas", 16,
                    "Arial", 150, 150, 150, 150, page, 1))
    {
        ++failures;
        return;
    }
    // A copy is narrowed for the text box; page itself stays whole, since the blocks and shapes
    // below are placed from it.
    QRect text = page;
    text.setBottom(text.top() + print.AdjustForPrintQuality(700));
    // In this text a tilde and a capital letter start a style and the small letter ends it, while
    // a tilde and a digit change the type size.
    print.DrawFormattedText(
        QStringLiteral("~N~3Formatted text: ~Bbold~b, ~Iitalic~i, ~Uunderlined~u, V~SE~s/V~SCO2~s "
                       "and ~5larger~3 type, fully justified over the whole width of the box so "
                       "that every line but the last one ends at the right margin.\nA new line "
                       "starts after a line feed."),
        text, 0, true, -1, 0);
    QRect rows = page;
    rows.setTop(text.bottom() + print.AdjustForPrintQuality(100));
    // The calls share rows by reference, so the header and the lines follow one another down the
    // page, and the shapes are placed from what is left of it.
    print.DrawCalResultHdr(true, rows, 11, "Flow calibration", 3, "Parameter",
                           QDateTime(QDate(2013, 3, 5), QTime(14, 30)));
    // The three lines cover the cases of a result: 1.012 lies within 0.9 to 1.1, 0.071 lies
    // outside -0.05 to 0.05, and the last has the widest limits a double can hold, so any finite
    // value is within them.
    print.DrawCalResultRow(true, rows, 3, "Gain", "", 1.012, 0.9, 1.1, 3);
    print.DrawCalResultRow(true, rows, 3, "Offset", "L/s", 0.071, -0.05, 0.05, 3);
    print.DrawCalResultRow(true, rows, 3, "Linearity", "%", 1.8, -1.7976931348623157e308,
                           1.7976931348623157e308, 1);
    int y = rows.top() + print.AdjustForPrintQuality(150);
    // The shapes stand in one row with a gap of one unit between them: they start at 0, 3, 5 and 9
    // units and are 2, 1, 3 and 2 units wide.
    int unit = print.AdjustForPrintQuality(300);
    print.DrawRoundedRect(QRect(page.left(), y, 2 * unit, unit), 0, 3, 0xE0E0FF);
    QRect circle(page.left() + 3 * unit, y, unit, unit);
    print.DrawCircle(circle);
    print.DrawDumbell(QRect(page.left() + 5 * unit, y, 3 * unit, unit));
    print.DrawRect(QRect(page.left() + 9 * unit, y, 2 * unit, unit), 0x0000FF, 3);
    print.Cleanup();
    Save(static_cast<QVXPrintImageTarget*>(print.Target())->Pages().front(),
         QStringLiteral("print-canvas.png"));
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // On Unix the QApplication constructor takes over the user's locale, so the decimal point for
    // the C functions has to be set after it.
    std::setlocale(LC_NUMERIC, "C");
    // QApplication has already removed the options it knows, such as -platform, from argc and
    // argv, so the first argument left is the folder.
    if (argc < 2)
    {
        std::fprintf(stderr, "Usage: QVXVTKGallery <folder>\n");
        // The exit code is 2 for a missing argument, 1 for a folder or a picture that failed and 0
        // when nothing failed.
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders and succeeds when the folder is already there, so
    // the gallery can be run again into the same place.
    if (!QDir().mkpath(outputFolder))
    {
        std::fprintf(stderr, "Cannot create the folder %s\n", argv[1]);
        return 1;
    }
    Controls();
    AutoCal();
    PrintCanvas();
    std::printf("Gallery written to %s\n", qPrintable(QDir(outputFolder).absolutePath()));
    return failures == 0 ? 0 : 1;
}
