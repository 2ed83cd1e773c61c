#pragma once

#include "QVXGXPredAuthorsCollection.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXTouchPage.h"

#include <array>
#include <string>

class QVXDataStore;
class QVXPredAuthorGrid;
class QVXStravoRegistry;

// The choice of exercise predicted-value authors for the six variables that
// take an author's equation, per sex and group (pediatric, adult, senior,
// obese). Each cell offers the authors that have an equation for it; Back
// stores the choices, any other way out stores nothing.
class QVXSelectGXPredAuthorDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    QVXSelectGXPredAuthorDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXSelectGXPredAuthorDlg() override;

    enum ControlId
    {
        IDC_BACK = 1161,
        IDC_GRID = 2193,
    };

    static constexpr int GroupCount = 4;
    // Grid rows of the first variable of each sex.
    static constexpr int FirstMaleRow = 3;
    static constexpr int FirstFemaleRow = 12;
    static constexpr int VariableRows = 6;
    // The variables by row, from each sex's first row.
    static constexpr std::array<int, VariableRows> VariableIds{15, 16, 5, 6, 25, 26};

    virtual void OnBack() override;
    void SaveSelections();

    QVXPredAuthorGrid* Grid() const { return m_grid; }
    const QVXGXPredSelectedAuthorsCollection& Selections() const { return m_selected; }

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void FillFromDomain() override;

private:
    void SetupGrid();
    void FillGrid();
    void FillRow(int variableId, int row, int sex);
    void StoreColumnWidths();

    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    QVXGXPredAuthorsCollection m_authors;
    QVXGXPredSelectedAuthorsCollection m_selected;
    QVXPredAuthorGrid* m_grid = nullptr;
    // Per sex (male first) and group: the drop-down list and the chosen name.
    std::array<std::string, 2 * GroupCount> m_listTexts;
    std::array<std::string, 2 * GroupCount> m_selectedNames;
};
