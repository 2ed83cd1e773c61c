/*
 * Builds property pages from control tables and moves values between the widgets and the targets.
 * Build files the widgets by id, and Bind says which property belongs to which ids. LoadPage reads
 * the first target, lets InitPage finish the page and takes a snapshot of the widget values.
 * ApplyPage runs BeforeApply, checks the ranges and writes to all targets those values that differ
 * from the snapshot or were marked as changed. During a load m_exchanging keeps programmatic
 * changes from counting as edits.
 */
#include "QVXPropertyPage.h"

#include "QVXAssert.h"
#include "QVXChartFont.h"
#include "QVXFormat.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXPropertyPageHelp.h"
#include "QVXUIHooks.h"
#include "QVXWrappingSpinBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QSlider>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Dialog units of MS Sans Serif 8 at 96 pixels per inch.
constexpr double PixelsPerUnitX = 1.5;
constexpr double PixelsPerUnitY = 1.625;

int Scaled(int units, double pixels)
{
    return static_cast<int>(std::lround(units * pixels));
}

// The page tables put a group's first control just under the group's
// top: they were drawn for a frame that runs through the middle of the
// title, broken for it. Group boxes are drawn so here, with a plain etched
// frame; the usual frame starts under the title, on that control.
class GroupFrameStyle final : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of a style object passed to it. Passing the name instead makes
    // it create its own base style and leaves the application's style alone.
    GroupFrameStyle() : QProxyStyle(QApplication::style()->name()) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override
    {
        const QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
        if (control != CC_GroupBox || subControl != SC_GroupBoxFrame || Group(option) == nullptr)
            return rect;
        // The frame covers the full rectangle of the group box; with a title, its top edge moves
        // down to the vertical middle of the title.
        QRect frame = option->rect;
        if (!Group(option)->text.isEmpty())
            frame.setTop(QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget).center().y());
        return frame;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const QStyleOptionGroupBox* group = control == CC_GroupBox ? Group(option) : nullptr;
        if (group == nullptr)
        {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        if (group->subControls & SC_GroupBoxFrame)
        {
            QStyleOptionFrame frame;
            // Copies just the part common to all style options, such as state and palette, since a
            // group box option is not a frame option.
            frame.QStyleOption::operator=(*group);
            frame.rect = subControlRect(control, option, SC_GroupBoxFrame, widget);
            frame.lineWidth = 1;
            frame.midLineWidth = 0;
            painter->save();
            if (!group->text.isEmpty())
            {
                const QRect title = subControlRect(control, option, SC_GroupBoxLabel, widget);
                // Cuts the title, with two pixels on either side, out of the clip region so that
                // the line breaks around the text. Intersecting keeps a clip the painter already
                // has.
                painter->setClipRegion(QRegion(group->rect).subtracted(title.adjusted(-2, 0, 2, 0)),
                                       Qt::IntersectClip);
            }
            // Goes straight to QCommonStyle, past the base style, which would draw its own kind of
            // frame.
            QCommonStyle::drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
            painter->restore();
        }
        QStyleOptionGroupBox rest(*group);
        // Without the frame flag the base style draws the title and the other parts, but no second
        // frame.
        rest.subControls = group->subControls & ~SC_GroupBoxFrame;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }

private:
    static const QStyleOptionGroupBox* Group(const QStyleOptionComplex* option)
    {
        return qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    }
};

// The text form of a property value for edits and labels: 1.5 becomes \"1.500000\" and true
// becomes \"1\". QVariant's own \"true\" would read as 0 where a page calls toInt on the text.
QString TextOf(const QVariant& value)
{
    switch (value.metaType().id())
    {
    case QMetaType::Float:
    case QMetaType::Double:
        // Hidden edits carry floats as "%f" texts; the pages parse them back.
        return QString::asprintf("%f", value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    default:
        return value.toString();
    }
}
} // namespace

// Converts dialog units to pixels. Equal heights can come out a pixel apart: y 38 with height 10
// runs from 62 to 78, which is 16 pixels, while y 50 with height 10 runs from 81 to 98, which is
// 17.
QRect QVXPropertyPage::Pixels(const QRect& units)
{
    // Edges are scaled rather than sizes, so that neighbours stay flush.
    const int left = Scaled(units.x(), PixelsPerUnitX);
    const int top = Scaled(units.y(), PixelsPerUnitY);
    return QRect(left, top, Scaled(units.x() + units.width(), PixelsPerUnitX) - left,
                 Scaled(units.y() + units.height(), PixelsPerUnitY) - top);
}

QVXPropertyPage::QVXPropertyPage(const QString& caption, int helpContext, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_helpContext(helpContext)
{
    // The pages were laid out for MS Sans Serif 8.
    QFont font(QVXChartFont::MapFaceName("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(Pixels(QRect(0, 0, WidthUnits, HeightUnits)).size());
}

QVXPropertyPage::~QVXPropertyPage() = default;

bool QVXPropertyPage::OnHelp()
{
    // A context of 0 means that the page has no help topic.
    if (m_helpContext == 0)
        return false;
    if (m_helpFolder.isEmpty())
        QVXPropertyPageHelp::Show(m_helpContext);
    else
        QVXPropertyPageHelp::Show(m_helpContext, m_helpFolder);
    return true;
}

void QVXPropertyPage::SetTargets(std::vector<IQVXPropertyAccess*> targets)
{
    // With nulls removed, the other methods can use each target without a test. The first one left
    // supplies the values shown; the page does not own any of them.
    targets.erase(std::remove(targets.begin(), targets.end(), nullptr), targets.end());
    m_targets = std::move(targets);
}

void QVXPropertyPage::Build(std::span<const QVXPageControl> table)
{
    for (const QVXPageControl& entry : table)
    {
        QWidget* control = MakeControl(entry);
        QRect place = Pixels(entry.units);
        // A drop list's rectangle in the table includes its opened list;
        // closed it is one line high and leaves the controls below it free.
        if (entry.kind == QVXPageControlKind::DropList)
            place.setHeight(std::min(place.height(), control->sizeHint().height()));
        control->setGeometry(place);
        control->setProperty("controlId", entry.id);
        // If a table repeats an id, the later control replaces the earlier one in the map.
        if (entry.id != 0)
            m_controls[entry.id] = control;
        // The buddy id becomes a second key to the same spin box. Radio buttons use this field
        // differently, so it is not registered for them.
        if (entry.kind == QVXPageControlKind::SpinEdit && entry.buddy != 0)
            m_controls[entry.buddy] = control;
    }
}

// Kinds that the user changes directly report to MarkModifiedByUser. List boxes, buttons and
// sliders are not connected, so a page that uses them has to call SetModified itself.
QWidget* QVXPropertyPage::MakeControl(const QVXPageControl& entry)
{
    const QString caption = entry.caption != nullptr ? QString::fromUtf8(entry.caption) : QString();
    switch (entry.kind)
    {
    case QVXPageControlKind::Label:
    {
        auto* label = new QLabel(caption, this);
        // A label wraps when its text has a line break or its place is taller than 10 units:
        // height 18 wraps, height 9 stays on one line.
        label->setWordWrap(caption.contains('\n') || entry.units.height() > 10);
        return label;
    }
    case QVXPageControlKind::GroupBox:
    {
        auto* group = new QGroupBox(caption, this);
        auto* style = new GroupFrameStyle;
        // QWidget::setStyle does not take ownership, so the group box becomes the style's parent
        // and deletes it.
        style->setParent(group);
        group->setStyle(style);
        // The controls inside a group are its siblings, not its children. Lowering the box keeps
        // it from covering those made before it.
        group->lower();
        return group;
    }
    case QVXPageControlKind::CheckBox:
    {
        auto* box = new QCheckBox(caption, this);
        connect(box, &QCheckBox::toggled, this, [this] { MarkModifiedByUser(); });
        return box;
    }
    case QVXPageControlKind::RadioButton:
    {
        auto* radio = new QRadioButton(caption, this);
        // For radio buttons the buddy is a group number. Buttons with the same number exclude one
        // another, so a page can hold several independent sets.
        QButtonGroup*& group = m_radioGroups[entry.buddy];
        if (group == nullptr)
            group = new QButtonGroup(this);
        group->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this] { MarkModifiedByUser(); });
        return radio;
    }
    case QVXPageControlKind::SpinEdit:
    {
        auto* spin = new QVXWrappingSpinBox(this);
        connect(spin, &QSpinBox::valueChanged, this, [this] { MarkModifiedByUser(); });
        return spin;
    }
    case QVXPageControlKind::Edit:
    {
        auto* edit = new QLineEdit(caption, this);
        edit->setReadOnly(true);
        return edit;
    }
    case QVXPageControlKind::HiddenEdit:
    {
        auto* edit = new QLineEdit(caption, this);
        edit->hide();
        return edit;
    }
    case QVXPageControlKind::DropList:
    {
        auto* list = new QComboBox(this);
        connect(list, &QComboBox::currentIndexChanged, this, [this] { MarkModifiedByUser(); });
        return list;
    }
    case QVXPageControlKind::ListBox:
        return new QListWidget(this);
    case QVXPageControlKind::Button:
        return new QPushButton(caption, this);
    case QVXPageControlKind::Picture:
    {
        auto* picture = new QLabel(this);
        picture->setFrameShape(QFrame::Box);
        return picture;
    }
    case QVXPageControlKind::Slider:
    {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setTickPosition(QSlider::TicksBelow);
        return slider;
    }
    case QVXPageControlKind::ColorWell:
    {
        auto* well = new QVXColorWell(this);
        connect(well, &QVXColorWell::ColorChanged, this, [this] { MarkModifiedByUser(); });
        return well;
    }
    }
    // Reached only by a kind without a case above; Build still gets a widget to place.
    return new QWidget(this);
}

void QVXPropertyPage::Bind(std::vector<QVXPageBinding> bindings)
{
    // Replaces earlier bindings. Their order matters afterwards, because m_loaded is matched to
    // them by index.
    m_bindings = std::move(bindings);
}

QWidget* QVXPropertyPage::Control(int id) const
{
    const auto found = m_controls.find(id);
    return found != m_controls.end() ? found->second : nullptr;
}

void QVXPropertyPage::MarkModifiedByUser()
{
    // Qt sends the change signals for calls such as setValue and setChecked too, so without this
    // test loading would mark the page as modified.
    if (!m_exchanging)
        SetModified(true);
}

void QVXPropertyPage::SetModified(bool modified)
{
    // The signal goes out only on the step from unmodified to modified. Clearing the flag is
    // silent, which is why the frame updates its buttons itself after an apply.
    const bool changed = modified && !m_modified;
    m_modified = modified;
    if (changed)
        emit Modified();
}

// Makes the next apply write the property even if its widget value equals the snapshot. Loading or
// saving the page drops the marks.
void QVXPropertyPage::MarkPropertyChanged(const char* property)
{
    const QString name = QString::fromUtf8(property != nullptr ? property : "");
    if (std::find(m_markedChanged.begin(), m_markedChanged.end(), name) == m_markedChanged.end())
        m_markedChanged.push_back(name);
}

void QVXPropertyPage::LoadPage()
{
    m_markedChanged.clear();
    m_exchanging = true;
    for (const QVXPageBinding& binding : m_bindings)
        Load(binding);
    // InitPage runs with m_exchanging still set, so what it changes is not taken for an edit. The
    // snapshot follows it, so that values it adjusts belong to the baseline.
    InitPage();
    m_exchanging = false;
    RememberLoadedValues();
    m_modified = false;
}

bool QVXPropertyPage::PassesPageChecks()
{
    for (const QVXPageBinding& binding : m_bindings)
    {
        // A maximum below the minimum means that the binding has no range to check.
        if (binding.checkMax < binding.checkMin || binding.controls.empty())
            continue;
        const int value = WidgetValue(binding).toInt();
        if (value >= binding.checkMin && value <= binding.checkMax)
            continue;
        QVXMessageBox(
            QVXFormat("Please enter an integer between %d and %d.", binding.checkMin, binding.checkMax),
            QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        if (QWidget* control = Control(binding.controls.front()))
            control->setFocus();
        return false;
    }
    return true;
}

bool QVXPropertyPage::ApplyPage()
{
    // Comes first so that the checks and the saving see what the page puts into its hidden edits
    // here. When a check fails, nothing is written and the page stays modified.
    BeforeApply();
    if (!PassesPageChecks())
        return false;
    bool accepted = true;
    // Save is called before && is evaluated, so one refused value does not stop the remaining
    // bindings.
    for (std::size_t index = 0; index < m_bindings.size(); ++index)
        accepted = Save(index) && accepted;
    accepted = ApplyOther() && accepted;
    m_markedChanged.clear();
    RememberLoadedValues();
    m_modified = false;
    return accepted;
}

bool QVXPropertyPage::IsUnknown(const char* property) const
{
    const QString name = QString::fromUtf8(property != nullptr ? property : "");
    return std::find(m_unknown.begin(), m_unknown.end(), name) != m_unknown.end();
}

QVariant QVXPropertyPage::ReadProperty(const char* name)
{
    if (m_targets.empty())
        return QVariant();
    const QString property = QString::fromUtf8(name);
    // Only the first target is asked. A missing property is reported and gives an invalid
    // QVariant, from which value() yields a default such as a null pointer.
    if (!m_targets.front()->HasProperty(property))
    {
        ReportUnknown(name, {});
        return QVariant();
    }
    return m_targets.front()->GetProperty(property);
}

void QVXPropertyPage::ReportUnknown(const char* property, const std::vector<int>& controls)
{
    // One report for each property name is enough, however often the page is loaded. The stored
    // name also makes Save pass over the binding.
    if (IsUnknown(property))
        return;
    m_unknown.push_back(QString::fromUtf8(property != nullptr ? property : ""));
    QVX_REPORT("The property page \"%s\" is bound to the property \"%s\", which the control does not have.",
               m_caption.toUtf8().constData(), property != nullptr ? property : "");
    for (int id : controls)
    {
        if (QWidget* control = Control(id))
            control->setEnabled(false);
    }
}

void QVXPropertyPage::Load(const QVXPageBinding& binding)
{
    if (m_targets.empty())
        return;
    const QString name = QString::fromUtf8(binding.property != nullptr ? binding.property : "");
    if (!m_targets.front()->HasProperty(name))
    {
        ReportUnknown(binding.property, binding.controls);
        return;
    }
    const QVariant value = m_targets.front()->GetProperty(name);
    const int first = binding.controls.empty() ? 0 : binding.controls.front();
    switch (binding.exchange)
    {
    case QVXExchange::Check:
        SetChecked(first, value.toBool());
        break;
    case QVXExchange::Radio:
    {
        // The property holds a position in the binding's list, not a control id: 1 checks the
        // second button. A number outside the list leaves the buttons as they are.
        const int index = value.toInt();
        for (int position = 0; position < static_cast<int>(binding.controls.size()); ++position)
        {
            if (position == index)
                SetChecked(binding.controls[position], true);
        }
        break;
    }
    case QVXExchange::Text:
        SetText(first, TextOf(value));
        break;
    case QVXExchange::SpinValue:
        // The spin box brings an out-of-range number into its range. As the snapshot is taken
        // later, from the widget, that correction alone does not cause a write.
        if (auto* spin = ControlAs<QSpinBox>(first))
            spin->setValue(value.toInt());
        break;
    case QVXExchange::ComboIndex:
        if (auto* list = ControlAs<QComboBox>(first))
            list->setCurrentIndex(value.toInt());
        break;
    }
}

QVariant QVXPropertyPage::WidgetValue(const QVXPageBinding& binding) const
{
    const int first = binding.controls.empty() ? 0 : binding.controls.front();
    switch (binding.exchange)
    {
    case QVXExchange::Check:
        return IsChecked(first);
    case QVXExchange::Radio:
    {
        const auto checked = std::find_if(binding.controls.begin(), binding.controls.end(),
                                          [this](int id) { return IsChecked(id); });
        // A group with nothing chosen leaves the property as it is.
        if (checked == binding.controls.end())
            return QVariant();
        // The reverse of loading: the third button of a group gives 2.
        return static_cast<int>(checked - binding.controls.begin());
    }
    case QVXExchange::Text:
        return Text(first);
    case QVXExchange::SpinValue:
        // A missing or different widget gives an invalid value, which Save treats as nothing to
        // write.
        if (const auto* spin = ControlAs<QSpinBox>(first))
            return spin->value();
        return QVariant();
    case QVXExchange::ComboIndex:
        if (const auto* list = ControlAs<QComboBox>(first))
            return list->currentIndex();
        return QVariant();
    }
    return QVariant();
}

bool QVXPropertyPage::Save(std::size_t index)
{
    const QVXPageBinding& binding = m_bindings[index];
    // Counts as accepted, since the missing property has already been reported.
    if (IsUnknown(binding.property))
        return true;
    const QVariant value = WidgetValue(binding);
    const QString name = QString::fromUtf8(binding.property != nullptr ? binding.property : "");
    const bool marked = std::find_if(m_markedChanged.begin(), m_markedChanged.end(),
                                     [&name](const QString& marked) {
                                         // Marks match in any letter case, as the targets' own
                                         // lookup does.
                                         return marked.compare(name, Qt::CaseInsensitive) == 0;
                                     }) != m_markedChanged.end();
    // Only what the page changed is written, as the frame's pages always
    // did: a setter may do more than store (the draw mode).
    if (!value.isValid() || (!marked && index < m_loaded.size() && value == m_loaded[index]))
        return true;
    bool accepted = true;
    // Loading reads one target, but saving goes to all of them. One that lacks the property or
    // refuses the value makes the result false without holding up the rest.
    for (IQVXPropertyAccess* target : m_targets)
    {
        if (!target->HasProperty(name))
        {
            ReportUnknown(binding.property, binding.controls);
            accepted = false;
            continue;
        }
        if (!target->SetProperty(name, value))
        {
            QVX_REPORT("The control refused the value \"%s\" for its property \"%s\".",
                       value.toString().toUtf8().constData(), binding.property);
            accepted = false;
        }
    }
    return accepted;
}

void QVXPropertyPage::RememberLoadedValues()
{
    m_loaded.clear();
    // Widget values are kept rather than property values, so that formatting does not look like a
    // change: 0.1234567 is shown as \"0.123457\", and that text is what a later save compares
    // with.
    for (const QVXPageBinding& binding : m_bindings)
        m_loaded.push_back(WidgetValue(binding));
}

void QVXPropertyPage::ShowControls(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
    {
        if (QWidget* control = Control(id))
            control->setVisible(show);
    }
}

void QVXPropertyPage::EnableControls(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
    {
        // Ids without a control are passed over, so a page may name controls that its table leaves
        // out.
        if (QWidget* control = Control(id))
            control->setEnabled(enable);
    }
}

bool QVXPropertyPage::IsChecked(int id) const
{
    const auto* button = ControlAs<QAbstractButton>(id);
    // An id that is missing or belongs to no button counts as unchecked.
    return button != nullptr && button->isChecked();
}

void QVXPropertyPage::SetChecked(int id, bool checked)
{
    if (auto* button = ControlAs<QAbstractButton>(id))
        button->setChecked(checked);
}

QString QVXPropertyPage::Text(int id) const
{
    // The widget types are tried in turn; for a spin box the result is its displayed text, and an
    // id that fits none gives an empty string.
    if (const auto* edit = ControlAs<QLineEdit>(id))
        return edit->text();
    if (const auto* spin = ControlAs<QSpinBox>(id))
        return spin->text();
    if (const auto* label = ControlAs<QLabel>(id))
        return label->text();
    return QString();
}

void QVXPropertyPage::SetText(int id, const QString& text)
{
    // A spin box takes the text as a floating-point number and rounds it, so \"2.600000\" asks for
    // 3 and text that is no number asks for 0; its range still applies.
    if (auto* edit = ControlAs<QLineEdit>(id))
        edit->setText(text);
    else if (auto* spin = ControlAs<QSpinBox>(id))
        spin->setValue(static_cast<int>(std::lround(text.trimmed().toDouble())));
    else if (auto* label = ControlAs<QLabel>(id))
        label->setText(text);
}
