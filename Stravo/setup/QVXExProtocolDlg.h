#pragma once

#include "QVXTouchPage.h"

#include "QVXExProtocol.h"
#include "QVXExProtocolStage.h"
#include "QVXVariable.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVXDataStore;
class QVXStravoRegistry;
class QVXUpDown;
class QVXVTKSpreadSheet;

// The highest set-points an exercise protocol may ask of its device. The
// ergometer controllers clamp anything above them, so a protocol that asks
// more would not run as written.
struct QVXExProtocolLimits
{
    double maximumWatts = 1000.0;
    double maximumSpeedKph = 32.2; // 20 mph
    double maximumGrade = 25.0;    // %
};

// Edits one exercise protocol: the device it drives (treadmill or bike),
// a ramp or a series of stages, the ramp's settings, and the exercise and
// recovery stages with their durations and speed and grade or load. The
// stages live in the grid while the operator works; Back validates and
// stores the protocol.
class QVXExProtocolDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_NAME = 1003,
        IDC_GRID = 1004,
        IDC_BACK = 1161,
        IDC_DELETE_STAGE = 1295,
        IDC_INSERT_STAGE = 1296,
        IDC_DEVICE = 1371,
        IDC_EXERCISE_COUNT = 1374,
        IDC_RECOVERY_COUNT = 1375,
        IDC_RAMP_1 = 1377,
        IDC_RAMP_2 = 1378,
        IDC_RAMP_3 = 1379,
        IDC_RECOVERY_ARROWS = 1384,
        IDC_RAMP_1_ARROWS = 1385,
        IDC_RAMP_2_ARROWS = 1386,
        IDC_RAMP_3_ARROWS = 1387,
        IDC_EXERCISE_ARROWS = 1388,
        IDC_RAMP_1_CAPTION = 1389,
        IDC_RAMP_2_CAPTION = 1390,
        IDC_RAMP_3_CAPTION = 1391,
        IDC_ACTIVE = 1392,
        IDC_VALUE = 1394,
        IDC_GRADE = 1395,
        IDC_VALUE_CAPTION = 1397,
        IDC_GRADE_CAPTION = 1398,
        IDC_TIME = 1399,
        IDC_VALUE_ARROWS = 1400,
        IDC_GRADE_ARROWS = 1401,
    };
    enum Column
    {
        COL_TYPE = 1,
        COL_TIME,
        COL_SPEED,
        COL_GRADE,
        COL_WATTS,
        COLUMN_COUNT = COL_WATTS
    };
    enum Field
    {
        FIELD_TARGET_METS,
        FIELD_MAX_SPEED,
        FIELD_RAMP_TIME,
        FIELD_FREEWHEEL,
        FIELD_RAMP_RATE,
        FIELD_SPEED,
        FIELD_GRADE,
        FIELD_WATTS,
        FIELD_COUNT
    };
    static constexpr int MAX_STAGES = 90;
    static constexpr double STORED_MAX_SPEED = 48.0;
    static constexpr int EXERCISE_STAGE = 1;
    static constexpr int RECOVERY_STAGE = 2;
    static constexpr int TREADMILL = 0;
    static constexpr int BIKE = 1;

    QVXExProtocolDlg(QVXExProtocol& protocol, bool referenced, bool copy, QVXDataStore& dataStore,
                     QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXExProtocolDlg() override;

    void SetLimits(const QVXExProtocolLimits& limits) { m_limits = limits; }

    void OnDeviceChanged();
    void OnExerciseCountChanged();
    void OnRecoveryCountChanged();
    void OnInsertStage();
    void OnDeleteStage();
    void OnBack() override;
    void SelectRow(int column, int row);
    void InsertStageRows(int row, int count, const QVXExProtocolStage& stage);
    void DeleteStageRows(int firstRow, int count);

    // "%.2u:%.2u:%.2u" of whole seconds, and the seconds of a cell's text.
    static std::string FormatStageTime(int seconds);
    static int ReadStageTime(const std::string& text);

    int ExerciseCount() const { return m_exerciseCount; }
    int RecoveryCount() const { return m_recoveryCount; }
    int CurrentRow() const { return m_currentRow; }
    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QComboBox* DeviceBox() const { return m_device; }
    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* ActiveBox() const { return m_active; }
    QLineEdit* Edit(int id) const;
    QVXUpDown* Arrows(int id) const;
    QPushButton* Button(int id) const;
    QLabel* Caption(int id) const;
    // A control of the table or one of the arrows.
    QWidget* Widget(int id) const;
    std::string CellText(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;
    // Escape or the close box: edits not stored yet go only when the
    // operator agrees.
    void reject() override;

private:
    struct FieldInfo
    {
        int edit;
        int arrows;
        int decimals;
    };
    static const FieldInfo FIELDS[FIELD_COUNT];

    void ConfigureForDevice();
    void ShowDeviceColumns();
    void SaveColumnWidths();
    void ShowField(int field, double storedValue);
    double ReadField(int field) const;
    // The field an edit or its arrows stand for with the device edited now.
    int FieldOf(int control) const;
    void OnArrows(int arrowsId, int position);
    void OnFieldTyped(int editId);
    void WriteStageEdits();
    void UpdateStageControls();
    void ShowCounts();
    void WriteStage(int row, const QVXExProtocolStage& stage);
    QVXExProtocolStage ReadStage(int row) const;
    void SetRowColour(int row, int stageType);
    bool Validate();
    void ReportAt(const char* message, int row, int column);
    void DataExchange();

    QVXExProtocol& m_protocol;
    bool m_referenced;
    bool m_copy;
    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    QVXExProtocolLimits m_limits;
    QVXVariable m_speed;
    std::string m_speedUnit;

    int m_deviceType = TREADMILL;
    bool m_ramp = true;
    int m_confirmedChoice = 3;
    int m_exerciseCount = 0;
    int m_recoveryCount = 0;
    int m_currentRow = 0;
    bool m_headerChanged = false;
    bool m_stagesChanged = false;
    bool m_rowEditsChanged = false;
    bool m_initializing = false;

    QLineEdit* m_name = nullptr;
    QComboBox* m_device = nullptr;
    QCheckBox* m_active = nullptr;
    QVXVTKSpreadSheet* m_grid = nullptr;
};
