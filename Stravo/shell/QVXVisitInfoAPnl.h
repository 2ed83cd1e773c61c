#pragma once

#include "QVXVisitHubContext.h"

#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVXResComboBox;
class QVXVTKKeyboardPnl;

// The first page of the visit screen: the patient's names, ID, sex, race and
// date of birth, and the height and weight measured at this visit. It copies
// patient and visit into its fields when the screen opens, and back, checked,
// at each of the screen's saves.
class QVXVisitInfoAPnl : public QWidget
{
    Q_OBJECT

public:
    // Code lists of the gender and race fields.
    enum Sex
    {
        Male = 1,
        Female = 2,
        SexUnspecified = 3
    };
    enum Race
    {
        Caucasian = 1,
        Black = 2,
        Hispanic = 3,
        Asian = 4,
        RaceUnspecified = 5
    };

    explicit QVXVisitInfoAPnl(QWidget* parent = nullptr);
    ~QVXVisitInfoAPnl() override;

    // Builds the page (hidden) on the keyboard it types with, and loads it.
    bool Create(const QVXVisitHubContext& context, QVXVTKKeyboardPnl* keyboard);
    // Copies the fields into patient and visit and checks them; false, with a
    // message and the focus on the field at fault, stops the screen's save.
    // What was copied stays in patient and visit.
    bool SaveFields();

    // Set when the sex, race, birth date, height or weight changed; the
    // screen reads it and clears it after the predicted values are computed.
    bool demographicsChanged = false;

    QLineEdit* LastNameEdit() const { return m_lastName; }
    QLineEdit* FirstNameEdit() const { return m_firstName; }
    QLineEdit* MiddleNameEdit() const { return m_middleName; }
    QLineEdit* IDEdit() const { return m_id; }
    QVXResComboBox* GenderList() const { return m_gender; }
    QVXResComboBox* RaceList() const { return m_race; }
    QLineEdit* BirthDateEdit() const { return m_birthDate; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* WeightEdit() const { return m_weight; }
    QLabel* HeightUnitLabel() const { return m_heightUnitLabel; }
    QLabel* WeightUnitLabel() const { return m_weightUnitLabel; }
    QPushButton* NextButton() const { return m_next; }
    // The fields the keyboard types into, in tab order, with their input types.
    std::vector<std::pair<QWidget*, int>> KeyboardFields() const;

signals:
    // ">>": the screen turns to its next page.
    void NextPageRequested();

private:
    void BuildControls();
    void LoadFields();
    void SetInitialFocus();
    void OnSetFocusHeight();
    void ConnectChangeHandlers();
    bool SavePatient();
    bool SaveVisitMeasurements();
    void Refuse(int messageId, QWidget* field, bool selectText);

    QVXVisitHubContext m_context;
    QVXVTKKeyboardPnl* m_keyboard = nullptr;
    int m_weightUnitCode = 0;
    int m_heightUnitCode = 0;

    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_middleName = nullptr;
    QLineEdit* m_id = nullptr;
    QVXResComboBox* m_gender = nullptr;
    QVXResComboBox* m_race = nullptr;
    QLineEdit* m_birthDate = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_weight = nullptr;
    QLabel* m_heightUnitLabel = nullptr;
    QLabel* m_weightUnitLabel = nullptr;
    QPushButton* m_next = nullptr;
};
