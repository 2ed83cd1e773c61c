#pragma once

#include "QVXPropertyAccess.h"

#include <QRect>
#include <QString>
#include <QWidget>

class QButtonGroup;

#include <initializer_list>
#include <map>
#include <span>
#include <vector>

// The kinds of control a property page's table can name.
enum class QVXPageControlKind
{
    Label,
    GroupBox,
    CheckBox,
    RadioButton, // exclusive with the radios of the same group number
    SpinEdit,    // a read-only number and its wrapping spin; the spin's id is the buddy
    Edit,        // read-only text
    HiddenEdit,  // carries a value to or from the control without showing it
    DropList,
    ListBox,
    Button,
    Picture,
    Slider,
    ColorWell,
};

// One control of a page: id, kind, caption and place in dialog units
// (MS Sans Serif 8: 1.5 by 1.625 pixels per unit). buddy is the spin's id of
// a spin edit and the group number of a radio.
struct QVXPageControl
{
    int id = 0;
    QVXPageControlKind kind = QVXPageControlKind::Label;
    const char* caption = nullptr;
    QRect units;
    int buddy = 0;
};

// How a property travels between the control and a page's widget.
enum class QVXExchange
{
    Check,      // check box, bool
    Radio,      // radio group, the index of the checked radio in the listed order
    Text,       // the text of an edit, converted to the property's type
    SpinValue,  // the number of a spin edit
    ComboIndex, // the selected index of a drop list
};

struct QVXPageBinding
{
    QVXExchange exchange = QVXExchange::Check;
    const char* property = nullptr;
    // One control, or for a radio group its radios in value order.
    std::vector<int> controls;
    // The page's own check of a number before anything is written (the
    // control's setter applies its own rules after it); none while
    // checkMax < checkMin.
    int checkMin = 0;
    int checkMax = -1;
};

// A page of the property frame: a table of controls and the properties they
// are bound to by name. Loading reads the properties into the widgets and
// then runs the page's own initialisation; applying writes them back.
class QVXPropertyPage : public QWidget
{
    Q_OBJECT

public:
    // The size of every page in dialog units.
    static constexpr int WidthUnits = 250;
    static constexpr int HeightUnits = 110;
    static QRect Pixels(const QRect& units);

    QVXPropertyPage(const QString& caption, int helpContext, QWidget* parent = nullptr);
    ~QVXPropertyPage() override;

    const QString& Caption() const { return m_caption; }
    // The help topic of the page; 0 for none.
    int HelpContext() const { return m_helpContext; }
    virtual bool HasHelp() const { return m_helpContext != 0; }
    // Answers the frame's Help button; true when handled.
    virtual bool OnHelp();
    // Pages of another module take their help from its own folder.
    void SetHelpFolder(const QString& helpFolder) { m_helpFolder = helpFolder; }

    // The controls the page edits; values are read from the first, written to all.
    void SetTargets(std::vector<IQVXPropertyAccess*> targets);
    // Reads the bound properties and initialises the page.
    void LoadPage();
    // Writes the bound properties; false when a control refused one. A
    // number outside the page's own check is named in a message and
    // nothing is written.
    bool ApplyPage();

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified);

    // The widget of a control id (a spin's id gives its spin edit); null when
    // the table has none.
    QWidget* Control(int id) const;
    template <typename Widget> Widget* ControlAs(int id) const { return qobject_cast<Widget*>(Control(id)); }

signals:
    // The user changed something on the page.
    void Modified();

protected:
    // Builds the widgets of the table, in its order (the tab order).
    void Build(std::span<const QVXPageControl> table);
    void Bind(std::vector<QVXPageBinding> bindings);

    // The page's own work after the properties are read and before they are
    // written (spin ranges, visibility, values carried in hidden edits).
    virtual void InitPage() {}
    virtual void BeforeApply() {}
    // Work of a page that writes elsewhere than to the control's properties.
    virtual bool ApplyOther() { return true; }

    void ShowControls(std::initializer_list<int> ids, bool show);
    void EnableControls(std::initializer_list<int> ids, bool enable);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);
    QString Text(int id) const;
    void SetText(int id, const QString& text);
    // True while the page itself changes its widgets (loading, initialising).
    bool IsExchanging() const { return m_exchanging; }
    // Writes the property at the next apply even when its widget shows what
    // was loaded (a value the page itself corrected while initialising).
    void MarkPropertyChanged(const char* property);

    std::vector<IQVXPropertyAccess*>& Targets() { return m_targets; }
    // A property of the first control read outside the bindings; invalid,
    // and reported once, when the control has no such property.
    QVariant ReadProperty(const char* name);

private:
    // The page's own checks of the numbers it would write; false, after a
    // message, at the first that fails.
    bool PassesPageChecks();
    QWidget* MakeControl(const QVXPageControl& entry);
    void Load(const QVXPageBinding& binding);
    QVariant WidgetValue(const QVXPageBinding& binding) const;
    bool Save(std::size_t index);
    void RememberLoadedValues();
    void ReportUnknown(const char* property, const std::vector<int>& controls);
    bool IsUnknown(const char* property) const;
    void MarkModifiedByUser();

    QString m_caption;
    int m_helpContext = 0;
    QString m_helpFolder;
    // Properties to write at the next apply whatever their widget shows.
    std::vector<QString> m_markedChanged;
    std::vector<IQVXPropertyAccess*> m_targets;
    std::map<int, QWidget*> m_controls;
    std::map<int, QButtonGroup*> m_radioGroups;
    std::vector<QVXPageBinding> m_bindings;
    // What each binding's widget showed after loading or the last apply.
    std::vector<QVariant> m_loaded;
    // Bindings whose property the control lacks: reported once, then left out.
    std::vector<QString> m_unknown;
    bool m_modified = false;
    bool m_exchanging = false;
};
