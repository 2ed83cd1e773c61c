/*
 * Gives report tests a complete patient, visit, protocol, settings and variable table, and a
 * recording device in place of a printer. SetUp builds the data and ends with the virtual
 * ClearEfforts, so a derived test can put its own predicted values in place. A test then adds
 * efforts, opens a chooser or builds a report from Sources(), prints, and searches the recording
 * by text. Sources() hands out pointers to the fixture's members, so reports and choosers must not
 * outlive it. Several settings are process-wide, and TearDown puts them back.
 */
#pragma once

#include "QVXPrintedReport.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoScreens.h"

#include "../../../LumaplotPF/tests/fvc/FVCSyntheticEfforts.h"

#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXDataStore.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPdfText.h"
#include "QVXFixedLocale.h"
#include "QVXLocale.h"
#include "QVXPFProtocol.h"
#include "QVXPFTestType.h"
#include "QVXPatientFile.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace reporttests
{
// A job that records instead of printing: Letter paper at 600 dpi.
class RecordingTarget : public QVXPrintTarget
{
public:
    explicit RecordingTarget(QVXRecordingPaintDevice& device) : m_device(device) {}
    QPaintDevice* Device() override { return &m_device; }
    // The device is not told of the break, so all pages land in one recording, and texts at the
    // same height on different pages cannot be told apart by position.
    bool NewPage() override
    {
        ++pages;
        return true;
    }
    // Starts at 1 because the first page needs no NewPage: a report that breaks twice ends at 3.
    int pages = 1;

private:
    // Borrowed from the fixture, so what was drawn can still be read after the job is gone.
    QVXRecordingPaintDevice& m_device;
};

struct VariableDefinition
{
    int id;
    const char* table;
    const char* name;
    const char* unit;
    int decimals;
    bool ratio;
};

// ClearEfforts gives predicted values to 2, 4, 7, 9, 23 and 69 alone; the other variables are
// defined but have none from this fixture.
inline const VariableDefinition VARIABLES[] = {
    {2, "[FVLData]", "FVC", "L", 2, false},       {4, "[FVLData]", "FEV1", "L", 2, false},
    {7, "[FVLData]", "FEV6", "L", 2, false},      {9, "[FVLData]", "FEV1/FVC", "%", 0, true},
    {14, "[FVLData]", "FEF25", "L/s", 2, false},  {19, "[FVLData]", "FEF75", "L/s", 2, false},
    {23, "[FVLData]", "PEF", "L/s", 2, false},    {24, "[FVLData]", "FEF25-75", "L/s", 2, false},
    {69, "[FVLData]", "FEV1/FEV6", "%", 0, true}, {48, "[MVVData]", "MVV", "L/min", 0, false},
    {52, "[SVCData]", "VC", "L", 2, false},       {53, "[SVCData]", "IC", "L", 2, false},
    {54, "[SVCData]", "ERV", "L", 2, false},
};

// A patient with one visit of FVC efforts drawn from synthetic forced
// expirations: three pre efforts and their result, and optionally three
// post efforts and theirs, a three-stage protocol, predicted values with
// standard deviations, the variable definitions in a fresh database of
// each backend and the report settings. The chooser prints onto a recorder
// or into PDFs.
class ReportTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override
    {
        QVXPatientDataStoreTest::SetUp();
        // After a skip or a failure in the base, m_prepared stays false and TearDown leaves the
        // process-wide settings alone.
        if (IsSkipped() || HasFatalFailure())
            return;
        QVXEnsureApplication();
        QVXFixedLocale::Settings locale;
        locale.decimalSeparator = ".";
        QVXSetLocale(std::make_shared<QVXFixedLocale>(locale));
        QVXFVCEffort::SetUseNewATSCodes(false);
        // The old algorithm must be read before it is replaced below. m_prepared is set ahead of
        // the first assertion that can leave this method, so a failed store still gets everything
        // restored.
        m_limitAlgorithm = QVXVisit::GetLLULNCalcAlgorithm();
        m_prepared = true;
        // Limits of normal from the standard deviations.
        QVXVisit::SetLLULNCalcAlgorithm(2);
        for (const VariableDefinition& definition : VARIABLES)
        {
            QVXVariable variable;
            variable.SetVariableId(definition.id);
            variable.SetTableName(definition.table);
            variable.SetFieldName(definition.name);
            variable.SetUserName(definition.name);
            variable.SetUnit(definition.unit);
            variable.SetSIUnit(definition.unit);
            variable.SetDecimals(uint8_t(definition.decimals));
            variable.SetRatio(definition.ratio);
            // The number of standard deviations from predicted to limit. For FVC, 4.70 L with an
            // SD of 0.55 L, the lower limit is 4.70 - 1.645 * 0.55 = 3.80 L.
            variable.Set95Percent(1.645);
            ASSERT_EQ(m_dataStore.Store(&variable), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        }
        // Loading comes first, so that the values set below replace whatever was stored.
        m_registry.Load();
        m_registry.General.nOperatingMode = 1;
        m_registry.ReportsDlg.nLeftMargin = 1300;
        m_registry.ReportsDlg.nRightMargin = 1300;
        m_registry.ReportsDlg.nTopMargin = 1400;
        m_registry.ReportsDlg.nBottomMargin = 1400;
        m_registry.HeightUnit = 4;
        m_registry.WeightUnit = 3;

        // The labels matter as well as their number: stage detection from the visit log compares
        // the logged text with them, case included.
        const char* stages[3] = {"Baseline", "Dose 1", "Post"};
        for (int stage = 0; stage < 3; ++stage)
        {
            QVXPFProtocolStage entry;
            entry.SetLabel(stages[stage]);
            entry.SetIndex(uint8_t(stage + 1));
            m_protocol.GetStages().Append(entry);
        }

        QVXPatient& patient = m_file.GetPatient();
        patient.SetLastName("Miller");
        patient.SetFirstName("Anna");
        patient.SetMiddleName("Jo");
        patient.SetIDNumber("A-1001");
        patient.SetSexListID(2);
        patient.SetRaceListID(1);
        patient.SetBirthday(QVXOleDateTime(1960, 5, 4, 0, 0, 0));
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2026, 3, 12, 9, 30, 5));
        visit.SetHeight(165.5f);
        visit.SetWeight(61.25f);
        // These figures are entered, not calculated, and have to agree with the rest: 61.25 /
        // (1.655 * 1.655) = 22.36, and someone born on 4 May 1960 is still 65 on 12 March 2026.
        // Change height, weight, birthday or visit date together with them.
        visit.SetBMI(22.36f);
        visit.SetBSA(1.67f);
        visit.SetAgeAtVisit(65.0f);
        visit.SetTestFlag(QVXVisit::FVLTest, 1);
        m_file.GetVisits().Append(visit);
        m_file.GetVisits().SetCurrentIndex(0);
        // Has to follow the Append, because ClearEfforts writes through Visit().
        ClearEfforts();
    }

    // No efforts but the predicted values and their standard deviations.
    virtual void ClearEfforts()
    {
        // Only the efforts go; the visit log, the auxiliary texts and the recorder keep what a
        // test has put there.
        Visit().GetFVCEfforts().Clear();
        SetPredicted(2, 4.70, 0.55);
        SetPredicted(4, 3.80, 0.45);
        SetPredicted(7, 4.55, 0.50);
        SetPredicted(9, 80.0, 5.5);
        SetPredicted(69, 82.0, 5.0);
        SetPredicted(23, 9.40, 1.2);
    }

    void TearDown() override
    {
        // Printing a report is never a broken precondition.
        for (const std::string& message : m_reports.Messages())
            ADD_FAILURE() << "reported: " << message;
        if (m_prepared)
        {
            // Goes back to a fixed true, as the locale goes back to null; the limit algorithm is
            // the one setting restored to a saved value.
            QVXFVCEffort::SetUseNewATSCodes(true);
            QVXVisit::SetLLULNCalcAlgorithm(m_limitAlgorithm);
            QVXSetLocale(nullptr);
        }
        QVXPatientDataStoreTest::TearDown();
    }

    // Pictures and PDFs for a person to open, once: from the first backend.
    bool KeepsPictures() const { return Backend() == QVXDbBackend::SQLite; }

    // Usable only once SetUp has appended the visit.
    QVXVisit& Visit() { return *m_file.GetVisits().GetItemAs(0); }

    void SetPredicted(int id, double value, double sd)
    {
        Visit().SetPredictedValue(PF_TEST_TYPE_FVC, id, value, sd);
    }

    // A stage of three efforts and its result effort (the best one, by
    // volume scale), graded; each expiration lasts `expirationSeconds`.
    QVXFVCEffort AddStage(uint8_t resultKind, int hour, double scale, const std::string& grade,
                          double expirationSeconds = FVCSynthetic::Shape().expirationSeconds)
    {
        QVXFVCEffort best;
        for (int effort = 0; effort < 3; ++effort)
        {
            FVCSynthetic::Shape shape;
            // The first effort is the largest: a scale of 1.0 gives 1.0, 0.97 and 0.94. That is
            // why effort 0 serves as the best one below.
            shape.scale = scale - 0.03 * effort;
            shape.expirationSeconds = expirationSeconds;
            QVXFVCEffort measured =
                FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, hour, effort, 0, shape);
            // FEV6 is set first because the FEV1/FEV6 ratio below divides by it. With FVC 4.00 L
            // and FEV1 3.00 L, FEV6 becomes 3.95 L and the ratios 75.0 % and 75.9 %, so the two
            // can be told apart in a report.
            measured.SetVariable(QVXFVCEffort::FEV6, measured.GetVariable(QVXFVCEffort::FVC) - 0.05);
            measured.SetVariable(QVXFVCEffort::FEV1FVC, 100.0 * measured.GetVariable(QVXFVCEffort::FEV1) /
                                                            measured.GetVariable(QVXFVCEffort::FVC));
            measured.SetVariable(QVXFVCEffort::FEV1FEV6, 100.0 * measured.GetVariable(QVXFVCEffort::FEV1) /
                                                             measured.GetVariable(QVXFVCEffort::FEV6));
            measured.SetFVLATSCodes(grade);
            Visit().GetFVCEfforts().Append(measured);
            // Copied after the derived values and the grade are set, so the result effort carries
            // them too.
            if (effort == 0)
                best = measured;
        }
        best.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, 10, 0));
        best.SetEffortTypeID(resultKind);
        best.SetEffortArtificial(1);
        Visit().GetFVCEfforts().Append(best);
        return best;
    }

    QVXReportSources Sources()
    {
        QVXReportSources sources;
        sources.patientFile = &m_file;
        sources.dataStore = &m_dataStore;
        sources.settings = &m_registry;
        sources.protocol = &m_protocol;
        return sources;
    }

    // A chooser that prints onto the recorder (or into PDF files when the
    // box is ticked and no recorder is wanted).
    std::unique_ptr<QVXReportsDlg> OpenChooser(bool recording = true)
    {
        auto chooser = std::make_unique<QVXReportsDlg>(Sources());
        // Without the recorder the chooser keeps its own targets. The factory captures the fixture
        // and ignores its argument.
        if (recording)
            chooser->SetTargetFactory([this](bool) { return std::make_unique<RecordingTarget>(m_device); });
        // Counting replaces the comments dialog, so no window waits for a person and a test can
        // check how often it was asked for.
        chooser->SetCommentsRunner([this](QWidget*) { ++m_commentsShown; });
        // Called directly, without showing the dialog, and only after both hooks are in place.
        chooser->OnInitDialog();
        return chooser;
    }

    // The PDF folder of the settings, in the machine hive too.
    void SetPdfFolder(const std::string& folder)
    {
        m_registry.General.strPDFOutputPath = folder;
        QVXSettingsKey key =
            QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\General");
        key.SetValue("strPDFOutputPath", QVXSettingsValue::String(folder));
        key.Close();
    }

    // Finds the first text equal to the whole string, not a part of it, so "Years Quit:" does not
    // find "Years Quit:  2.0". Returns null when there is none.
    const QVXRecordedCommand* FindText(const QString& text) const
    {
        for (const QVXRecordedCommand& command : m_device.Texts())
            if (command.text == text)
            {
                // The pointer goes to a copy, which stays valid when the recorder is cleared;
                // adding to the end of a deque does not move its elements.
                m_found.push_back(command);
                return &m_found.back();
            }
        return nullptr;
    }

    // The result includes the label itself and keeps the order of drawing, which need not be left
    // to right. It is empty when the label was not drawn.
    std::vector<const QVXRecordedCommand*> TextsOnLineOf(const QString& label) const
    {
        std::vector<const QVXRecordedCommand*> line;
        const QVXRecordedCommand* anchor = FindText(label);
        if (anchor == nullptr)
            return line;
        for (const QVXRecordedCommand& command : m_device.Texts())
            if (std::abs(command.position.y() - anchor->position.y()) < 2)
            {
                m_found.push_back(command);
                line.push_back(&m_found.back());
            }
        return line;
    }

    QVXCapturedReports m_reports;
    QVXStravoRegistry m_registry;
    QVXPFProtocol m_protocol;
    QVXPatientFile m_file;
    // Letter paper in dots: 8.5 * 600 = 5100 wide and 11 * 600 = 6600 high.
    QVXRecordingPaintDevice m_device{int(8.5 * 600), 11 * 600, 600};
    int m_commentsShown = 0;
    int32_t m_limitAlgorithm = 0;
    // Whether SetUp changed the process-wide settings TearDown restores.
    bool m_prepared = false;
    // Copies of the texts found, kept in place for the test's pointers.
    mutable std::deque<QVXRecordedCommand> m_found;
};

} // namespace reporttests
