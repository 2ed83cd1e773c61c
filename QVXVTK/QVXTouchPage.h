#pragma once

#include "QVXControlBuilder.h"
#include "QVXKeyboardAttach.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QVXVTKKeyboardPnl;

// Where a screen designed at a fixed size goes on the screen it is shown
// on: at its own size, centred, when the screen is large enough; otherwise
// shrunk, proportions kept, to fill it.
struct QVXPagePlacement
{
    QRect geometry;
    double scale = 1.0;
};
QVXPagePlacement QVXPlacePage(const QRect& available, const QSize& design);

// The base of the suite's touch screens. A screen gives its table of
// controls and its handlers; the base sizes and places the page for the
// screen it is on, builds the controls, wires the back button and keeps the
// on-screen keyboard on the focused field. OnInitDialog runs the steps in
// their order: create the controls, load the settings, fill them from the
// domain, then place the page.
class QVXTouchPage : public QDialog
{
    Q_OBJECT

public:
    explicit QVXTouchPage(QWidget* parent = nullptr);
    ~QVXTouchPage() override;

    void OnInitDialog();
    int exec() override;

    // The page's design: 256 by 192 large-font units (800 by 600 pixels)
    // unless a screen sets its own before it is initialised.
    void SetDesignUnits(const QSize& units, QVXDialogFont font = QVXDialogFont::Large);
    // A page of a size in pixels instead, such as one that covers a screen;
    // its table's rectangles are still in dialog units.
    void SetDesignPixels(const QSize& pixels) { m_designPixels = pixels; }
    // The available area the page is placed in; the screen's own when unset.
    void SetAvailableArea(const QRect& area) { m_availableArea = area; }

    QWidget* Control(int id) const { return m_builder ? m_builder->Control(id) : nullptr; }
    template <typename Control> Control* ControlAs(int id) const
    {
        return qobject_cast<Control*>(this->Control(id));
    }
    QPushButton* BackButton() const { return m_backButton; }
    QVXVTKKeyboardPnl* Keyboard() const { return m_keyboard.Keyboard(); }
    double Scale() const { return m_placement.scale; }

    // The back button: by default, closes the page.
    virtual void OnBack();

protected:
    // Builds the screen's controls (BuildControls, AttachKeyboard, ...).
    virtual void CreateControls() = 0;
    // Reads the screen's settings into its controls.
    virtual void LoadSettings() {}
    // Fills the controls from the domain objects the screen works on.
    virtual void FillFromDomain() {}

    // Builds a table of controls, its string ids looked up in the given
    // library's table; a back button in it is wired to OnBack.
    void BuildControls(std::span<const QVXControlEntry> table, QVXStringSource strings = QVXProgramStrings());
    QVXControlBuilder& Builder() { return *m_builder; }
    // The on-screen keyboard at its dialog-unit rectangle.
    QVXVTKKeyboardPnl* AttachKeyboard(const QRect& units);
    // Fields the keys type into, and pages of fields that show and hide.
    void AddKeyboardField(QWidget* field, int inputType);
    void AddKeyboardPage(QWidget* page) { m_keyboard.AddPage(page); }
    void RetargetKeyboard(QWidget* field) { m_keyboard.Retarget(field); }
    // The keyboard hidden until a field is pressed, then over the lower part
    // of `below`, which ends above it until a press on `below` hides it.
    void ShowKeyboardOnDemand(QWidget* below) { m_keyboard.ShowOnDemand(below); }

private:
    QSize m_designUnits{256, 192};
    QVXDialogFont m_font = QVXDialogFont::Large;
    QSize m_designPixels;
    QRect m_availableArea;
    QVXPagePlacement m_placement;
    std::unique_ptr<QVXControlBuilder> m_builder;
    QVXKeyboardAttach m_keyboard;
    QPushButton* m_backButton = nullptr;
    bool m_initialized = false;
};
