#include "QVXFindPanel.h"

#include "QVXVisitListDlg.h"

#include "QVXDateTime.h"
#include "QVXFormat.h"
#include "QVXTypedDate.h"
#include "QVXControlBuilder.h"
#include "QVXStravoStrings.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSpreadSheet.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

namespace
{
// Search masks: twenty characters of a patient id, thirty of a last name.
const std::string IDMask(20, 'A');
const std::string LastNameMask(30, 'A');

constexpr QRect PANEL_UNITS(0, 0, 256, 96);
const QVXControlEntry CONTROLS[] = {
    {QVXFindPanel::IDC_FIND_LABEL, QVXControlKind::Label, 0, nullptr, {6, 3, 78, 12}},
    {QVXFindPanel::IDC_CLOSE_KEYBOARD,
     QVXControlKind::Button,
     IDS_FIND_CLOSE_KEYBOARD,
     nullptr,
     {214, 1, 36, 15}},
    {QVXFindPanel::IDC_SEARCH, QVXControlKind::Edit, 0, nullptr, {88, 3, 120, 14}},
};

// Two-digit years count from 1930 to 2029.
constexpr int TwoDigitYearPivot = 30;

// Admits what the mask's symbols admit, at most one character per symbol:
// "A" any printable character, "#" a digit, any other symbol itself. The
// date masks also admit a shorter date such as 1/5/03, so symbols are not
// tied to positions.
class SearchMaskValidator : public QValidator
{
public:
    SearchMaskValidator(const std::string& mask, QObject* parent) : QValidator(parent), m_mask(mask) {}

    State validate(QString& input, int&) const override
    {
        if (input.size() > static_cast<qsizetype>(m_mask.size()))
            return Invalid;
        const bool anyCharacter = m_mask.find('A') != std::string::npos;
        const bool digits = m_mask.find('#') != std::string::npos;
        for (QChar character : input)
        {
            if (anyCharacter && character.isPrint())
                continue;
            if (digits && character.isDigit())
                continue;
            if (character.unicode() < 128 && character != 'A' && character != '#' &&
                m_mask.find(static_cast<char>(character.unicode())) != std::string::npos)
                continue;
            return Invalid;
        }
        return Acceptable;
    }

private:
    std::string m_mask;
};

std::string UpperCase(const QString& text)
{
    return text.toUpper().toStdString();
}

// The picture of the Close Keyboard button: a keyboard with an arrow down.
QIcon CloseKeyboardIcon()
{
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(QColor(230, 230, 230));
    painter.drawRoundedRect(QRectF(4, 6, 56, 30), 4, 4);
    for (int row = 0; row < 3; ++row)
        for (int key = 0; key < 6; ++key)
            painter.drawRect(QRectF(9 + key * 8.5, 10 + row * 8.5, 6, 5));
    painter.setBrush(QColor(40, 110, 200));
    painter.drawPolygon(QPolygonF({{20, 42}, {44, 42}, {32, 60}}));
    painter.end();
    return QIcon(picture);
}
} // namespace

QVXFindPanel::QVXFindPanel(QVXVisitListDlg& owner) : QWidget(&owner), m_owner(owner) {}

QVXFindPanel::~QVXFindPanel() = default;

void QVXFindPanel::Create()
{
    OnInitDialog();
}

void QVXFindPanel::OnInitDialog()
{
    if (m_ready)
        return;
    setAutoFillBackground(true);
    // Laid out at the visit list's scale, which places it.
    QVXControlBuilder builder(this, m_owner.Scale());
    setFixedSize(builder.Pixels(PANEL_UNITS).size());
    builder.Build(CONTROLS);

    m_label = builder.ControlAs<QLabel>(IDC_FIND_LABEL);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_closeKeyboard = builder.ControlAs<QPushButton>(IDC_CLOSE_KEYBOARD);
    m_closeKeyboard->setIcon(CloseKeyboardIcon());
    m_closeKeyboard->setIconSize(m_closeKeyboard->size() * 3 / 4);
    m_closeKeyboard->setToolTip(m_closeKeyboard->text());
    m_closeKeyboard->setText(QString());
    m_closeKeyboard->setFocusPolicy(Qt::NoFocus);
    connect(m_closeKeyboard, &QPushButton::clicked, this, &QVXFindPanel::OnCloseKeyboard);

    m_keyboard = new QVXVTKKeyboardPnl(this);
    m_keyboard->CreatePanel(this);
    m_keyboard->EnableTab(false);
    m_keyboard->EnableEscape(false);

    // The field keeps its place and width at three quarters of its height.
    m_search = builder.ControlAs<QLineEdit>(IDC_SEARCH);
    const QRect field = m_search->geometry();
    m_search->setGeometry(field.x(), field.y(), field.width(), field.height() * 3 / 4);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &QVXFindPanel::OnSearchTextChanged);

    const int fieldBottom = field.y() + field.height();
    m_keyboard->setGeometry(10, fieldBottom, width() - 20, height() - fieldBottom);
    m_ready = true;
}

void QVXFindPanel::UpdateSearchColumn()
{
    std::string title;
    switch (m_owner.GetSortColumn())
    {
    case QVXVisitListDlg::ColumnPatientID:
        title = QVXStravoLoadString(IDS_LIST_PATIENT_ID);
        SetMask(IDMask);
        break;
    case QVXVisitListDlg::ColumnLastName:
        title = QVXStravoLoadString(IDS_LIST_LAST_NAME);
        SetMask(LastNameMask);
        break;
    case QVXVisitListDlg::ColumnVisitDate:
    {
        title = QVXStravoLoadString(IDS_LIST_VISIT_DATE);
        QVXDateTime date;
        date.Initialize();
        std::string mask = date.GetDateMask();
        std::replace(mask.begin(), mask.end(), '9', '#');
        SetMask(mask);
        break;
    }
    default:
        break;
    }
    if (m_label != nullptr)
        m_label->setText(QString::fromStdString(QVXStravoFormatString(IDS_FIND_LABEL, {title})));
}

void QVXFindPanel::SetMask(const std::string& mask)
{
    m_mask = mask;
    if (m_search == nullptr)
        return;
    // A text the new mask does not admit goes; the next search starts afresh.
    QString text = m_search->text();
    int position = 0;
    auto* validator = new SearchMaskValidator(mask, m_search);
    if (validator->validate(text, position) != QValidator::Acceptable)
    {
        const bool ready = m_ready;
        m_ready = false;
        m_search->clear();
        m_ready = ready;
    }
    delete m_search->validator();
    m_search->setValidator(validator);
}

void QVXFindPanel::FocusSearchText()
{
    if (m_search == nullptr)
        return;
    m_search->setFocus();
    OnSearchSetFocus();
}

void QVXFindPanel::OnSearchSetFocus()
{
    if (m_keyboard != nullptr)
        m_keyboard->SetInputFocus(m_search, QVXVTKKeyboardPnl::Text);
}

bool QVXFindPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::FocusIn)
        OnSearchSetFocus();
    return QWidget::eventFilter(watched, event);
}

std::string QVXFindPanel::DateSearchKey(const std::string& text)
{
    const QVXOleDateTime value =
        QVXReadTypedDate(text, [](int twoDigits)
                         { return twoDigits < TwoDigitYearPivot ? 2000 + twoDigits : 1900 + twoDigits; });
    if (value.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    return QVXFormat("%4d%02d%02d", value.GetYear(), value.GetMonth(), value.GetDay());
}

void QVXFindPanel::OnSearchTextChanged()
{
    if (!m_ready)
        return;
    const std::string text = UpperCase(m_search->text());
    const int sortColumn = m_owner.GetSortColumn();
    int searchColumn = sortColumn;
    std::string key;
    if (sortColumn == QVXVisitListDlg::ColumnVisitDate)
    {
        if (text.find(' ') != std::string::npos)
            return;
        key = DateSearchKey(text);
        if (key.empty())
            return;
        searchColumn = QVXVisitListDlg::ColumnDateKey;
    }
    else
    {
        key = text;
    }

    const QVXVTKSpreadModel& sheet = m_owner.Grid()->Sheet();
    // An empty list has no row to select, and row 0 would read as a click on
    // the headings, which sorts.
    if (sheet.GetMaxRows() < 1)
    {
        m_owner.SelectRowPatient();
        return;
    }
    const bool descending = m_owner.GetSortOrder() == QVXVisitListDlg::SortDescending;
    const auto reached = [&](int row)
    {
        const QVXVTKSpreadModel::Cell* cell = sheet.CellAt(searchColumn, row);
        const std::string prefix = cell == nullptr
                                       ? std::string()
                                       : UpperCase(QString::fromStdString(cell->text)).substr(0, key.size());
        // Byte-wise, as the list itself sorts.
        const int order = prefix.compare(key);
        return descending ? order <= 0 : order >= 0;
    };
    // The list is read a page at a time: a key beyond the rows read so far
    // reads on until it is reached or the list ends.
    int row = 1;
    bool found = false;
    do
    {
        for (; row <= sheet.GetMaxRows() && !found; ++row)
            found = reached(row);
    } while (!found && m_owner.LoadNextPage());
    row = found ? row - 1 : sheet.GetMaxRows();
    m_owner.SetActiveRow(row);
    m_owner.OnGridClick(QVXVisitListDlg::ColumnPatientID, row);
}

void QVXFindPanel::OnCloseKeyboard()
{
    m_owner.OnCloseFindPanel();
}
