#pragma once

#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXTouchPage.h"
#include "QVXVariablesCollection.h"

#include <array>
#include <string>

class QVXDataStore;
class QVXPredAuthorGrid;
class QVXStravoRegistry;

// The choice of pulmonary predicted-value authors for each variable of the
// FVC, SVC and MVV tests, per sex and age band (pediatric, adolescent,
// adult). Each cell offers the authors that have a Caucasian equation for
// it; Back stores the choices, any other way out stores nothing.
class QVXSelectPFPredAuthorDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    QVXSelectPFPredAuthorDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXSelectPFPredAuthorDlg() override;

    enum ControlId
    {
        IDC_BACK = 1161,
        IDC_GRID = 2192,
    };

    static constexpr int CellCount = 6; // 2 sexes x 3 bands
    static constexpr int FirstVariableRow = 3;
    static constexpr int IdColumn = 8;

    void OnBack() override;
    void SaveSelections();

    QVXPredAuthorGrid* Grid() const { return m_grid; }
    const QVXVariablesCollection& Variables() const { return m_variables; }
    const QVXPredSelectedAuthorsCollection& Selections() const { return m_selected; }

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupGrid();
    void FillGrid();
    void FillRow(int variableId, int row);
    void StoreColumnWidths();

    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    QVXVariablesCollection m_variables;
    QVXPredAuthorsCollection m_authors;
    QVXPredSelectedAuthorsCollection m_selected;
    QVXPredAuthorGrid* m_grid = nullptr;
    std::array<std::string, CellCount> m_listTexts;
    std::array<std::string, CellCount> m_selectedNames;
};
