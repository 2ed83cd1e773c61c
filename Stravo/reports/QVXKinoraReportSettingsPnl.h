#pragma once

#include "QVXPrintedReport.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QRadioButton;
class QVXControlBuilder;
class QVXResComboBox;
class QVXVisit;

// The chooser's panel for the Kinora reports: Biological Age or Biological
// Index on the summary, the visit whose resting results and the visit whose
// exercise results the reports use, and a Spirometry button that asks the
// chooser for its spirometry report. Each list entry carries the index of
// its visit in the patient file.
class QVXKinoraReportSettingsPnl : public QWidget
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_BIOLOGICAL_AGE = 1270,
        IDC_BIOLOGICAL_INDEX = 1271,
        IDC_RESTING_VISIT = 1272,
        IDC_EXERCISE_VISIT = 1273,
        IDC_SPIROMETRY = 1415,
    };
    enum ReportOption
    {
        OPTION_BIOLOGICAL_AGE = 0,
        OPTION_BIOLOGICAL_INDEX = 1,
    };

    // scale: the chooser's, so the panel's dialog units match its own.
    QVXKinoraReportSettingsPnl(const QVXReportSources& sources, double scale, QWidget* parent);
    ~QVXKinoraReportSettingsPnl() override;

    // Takes the current visit and the stored option and fills the lists.
    void OnInitDialog();
    void FillVisitLists();
    int GetReportOption() const;
    void OnReportOption();
    void OnRestingVisitChange();
    void OnExerciseVisitChange();
    void OnSpirometry() { emit SpirometryRequested(); }

    QVXVisit* RestingVisit() const { return m_restingVisit; }
    QVXVisit* ExerciseVisit() const { return m_exerciseVisit; }
    QVXResComboBox* RestingList() const { return m_restingList; }
    QVXResComboBox* ExerciseList() const { return m_exerciseList; }
    QRadioButton* BiologicalAgeButton() const { return m_biologicalAge; }
    QRadioButton* BiologicalIndexButton() const { return m_biologicalIndex; }
    QPushButton* SpirometryButton() const { return m_spirometry; }

signals:
    void SpirometryRequested();

private:
    QVXVisit* VisitOfEntry(QVXResComboBox* list) const;
    bool IsCurrent(const QVXVisit* visit) const;

    QVXReportSources m_sources;
    std::unique_ptr<QVXControlBuilder> m_builder;
    QVXResComboBox* m_restingList = nullptr;
    QVXResComboBox* m_exerciseList = nullptr;
    QRadioButton* m_biologicalAge = nullptr;
    QRadioButton* m_biologicalIndex = nullptr;
    QPushButton* m_spirometry = nullptr;
    QVXVisit* m_currentVisit = nullptr;
    QVXVisit* m_restingVisit = nullptr;
    QVXVisit* m_exerciseVisit = nullptr;
};
