#pragma once

#include "QVXTouchPage.h"

#include "QVXChallengeAgentsCollection.h"
#include "QVXPFProtocol.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVXDataStore;
class QVXStravoRegistry;
class QVXVTKSpreadSheet;

// Edits one bronchial challenge protocol: its name, whether it is offered,
// its challenge agent and 1 to 10 stages (label, dose, breaths, comment).
// The agent's type decides which stage values exist. Back stores the
// protocol when anything changed.
class QVXProtocolDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_NAME = 1003,
        IDC_GRID = 1004,
        IDC_AGENT = 1016,
        IDC_BACK = 1161,
        IDC_DELETE_STAGE = 1295,
        IDC_INSERT_STAGE = 1296,
        IDC_LABEL = 1199,
        IDC_DOSE = 1200,
        IDC_BREATHS = 1201,
        IDC_COMMENT = 1202,
        IDC_DOSE_CAPTION = 1203,
        IDC_BREATHS_CAPTION = 1204,
        IDC_COMMENT_CAPTION = 1205,
        IDC_ACTIVE = 2147,
    };
    enum Column
    {
        COL_LABEL = 1,
        COL_DOSE,
        COL_BREATHS,
        COL_COMMENT,
        COLUMN_COUNT = COL_COMMENT
    };
    static constexpr int MAX_STAGES = 10;

    QVXProtocolDlg(QVXPFProtocol& protocol, bool referenced, QVXDataStore& dataStore,
                   QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXProtocolDlg() override;

    void OnAgentChanged();
    void SelectStage(int column, int row);
    void OnInsertStage();
    void OnDeleteStage();
    void OnBack() override;
    // Escape: asks before it drops edits that are not stored.
    void reject() override;

    // The agent type whose column rules were last applied, for the whole
    // program run (-1: none yet).
    static int RememberedAgentType() { return s_agentType; }
    static void ForgetAgentType() { s_agentType = -1; }

    int CurrentRow() const { return m_currentRow; }
    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QComboBox* AgentBox() const { return m_agent; }
    QLineEdit* Edit(int id) const;
    QCheckBox* ActiveBox() const { return m_active; }
    QPushButton* Button(int id) const;
    std::string CellText(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;

private:
    int SelectedAgentType() const;
    void WriteStageEdits();
    void ReadDialog();
    bool SameAsOpened() const;
    bool Validate();
    void ReportStage(const char* message, int row, int column);
    void SaveColumnWidths();

    static int s_agentType;

    QVXPFProtocol& m_protocol;
    QVXPFProtocol m_opened;
    bool m_referenced;
    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    QVXChallengeAgentsCollection m_agents;
    int m_currentRow = 0;

    QLineEdit* m_name = nullptr;
    QCheckBox* m_active = nullptr;
    QComboBox* m_agent = nullptr;
    QVXVTKSpreadSheet* m_grid = nullptr;
};
