#pragma once

#include "QVXReportFixture.h"

#include "QVXKinoraReportSettingsPnl.h"
#include "QVXResComboBox.h"

#include "GXRampTestServer.h"

#include "QVXAnalyzerScenario.h"
#include "QVXAvgType.h"

#include "QVXGXDerivedData.h"
#include "QVXGXTest.h"

#include <QCheckBox>

#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>

namespace reporttests
{
// A job that records and notes where each page's texts begin.
class PagedRecordingTarget : public RecordingTarget
{
public:
    explicit PagedRecordingTarget(QVXRecordingPaintDevice& device) : RecordingTarget(device), m_device(device)
    {
        pageStarts.push_back(device.Texts().size());
    }
    bool NewPage() override
    {
        pageStarts.push_back(m_device.Texts().size());
        return RecordingTarget::NewPage();
    }
    // The texts of a page (from 1), in drawing order.
    std::vector<QVXRecordedCommand> PageTexts(int page) const
    {
        const std::vector<QVXRecordedCommand> texts = m_device.Texts();
        if (page < 1 || size_t(page) > pageStarts.size())
            return {};
        const size_t first = pageStarts[size_t(page - 1)];
        const size_t end = size_t(page) < pageStarts.size() ? pageStarts[size_t(page)] : texts.size();
        return std::vector<QVXRecordedCommand>(texts.begin() + long(first), texts.begin() + long(end));
    }
    std::vector<size_t> pageStarts;

private:
    QVXRecordingPaintDevice& m_device;
};

// The patient of the report tests with visits of exercise tests from the
// simulated cart's ramp on the bike, stored through the data store and
// read back as the workstation reads a patient: a stored exercise test.
class KinoraReportTest : public ReportTest
{
protected:
    enum Tests
    {
        Bike = 1,
        Treadmill = 2,
        Canopy = 4,
        Spirometry = 8,
    };

    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_registry.WeightUnit = 3;
        m_registry.nKinoraAvg = 15;
        ASSERT_EQ(m_dataStore.Store(&m_file.GetPatient()), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    }

    // A visit of the patient on a day of March 2026 at 9:00 with the tests
    // named; an exercise test holds the ramp's breaths with its exercise and
    // recovery start, a canopy test only the ramp's resting breaths; body fat
    // 20 % and both blood pressures.
    QVXVisit MakeVisit(int day, int tests, bool trend = true)
    {
        QVXVisit visit;
        visit.SetPatient(&m_file.GetPatient());
        visit.SetVisitDateTime(QVXOleDateTime(2026, 3, day, 9, 0, 0));
        visit.SetWeight(80.0f);
        visit.SetHeight(180.0f);
        visit.CalculateBMIAndBSA();
        visit.SetTemperature(22.0f);
        visit.SetBarPress(float(QVXAnalyzerScenario::RAMP_BAROMETER_MMHG));
        visit.SetHumidity(50.0f);
        visit.SetAgeAtVisit(65.0f);
        visit.SetVisitAuxData(3, "20");
        visit.SetVisitAuxData(4, "120/80");
        visit.SetVisitAuxData(5, "125/85");
        visit.SetTrend(trend ? 1 : 0);
        if ((tests & Spirometry) != 0)
            visit.SetTestFlag(QVXVisit::FVLTest, 1);
        if ((tests & (Bike | Treadmill | Canopy)) != 0)
        {
            visit.SetTestFlag(QVXVisit::BikeTest, (tests & Bike) != 0 ? 1 : 0);
            visit.SetTestFlag(QVXVisit::TreadmillTest, (tests & Treadmill) != 0 ? 1 : 0);
            visit.SetTestFlag(QVXVisit::NKTCanopyTest, (tests & Canopy) != 0 ? 1 : 0);
            QVXGXTest& test = visit.GetGXTest();
            test.SetStartTime(visit.GetVisitDateTime());
            test.SetScriptType((tests & Treadmill) != 0 ? 4 : (tests & Canopy) != 0 ? 2 : 0);
            if ((tests & (Bike | Treadmill)) != 0)
            {
                test.SetStartExerciseTime(int(QVXAnalyzerScenario::RAMP_REST_SECONDS));
                test.SetStartRecoveryTime(
                    int(QVXAnalyzerScenario::RAMP_REST_SECONDS + QVXAnalyzerScenario::RAMP_SECONDS));
                GXRampTestServer::RecordRampTest(test.GetRawData());
            }
            else
                // A canopy test measures the patient lying at rest: no exercise, no recovery.
                GXRampTestServer::RecordRampTest(test.GetRawData(), QVXAnalyzerScenario::RAMP_REST_SECONDS);
        }
        return visit;
    }

    // Stores the visits and reads the patient's visits back; the visit of
    // the day given becomes current. Read light, the visits hold no tests.
    void StoreVisits(std::initializer_list<QVXVisit> made, int currentDay, bool light = false)
    {
        for (QVXVisit visit : made)
        {
            visit.SetPatient(&m_file.GetPatient());
            ASSERT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        }
        QVXVisitsCollection& visits = m_file.GetVisits();
        visits.Clear();
        visits.SetOwnerKey(m_file.GetPatient().GetKey());
        visits.SetPatient(&m_file.GetPatient());
        ASSERT_EQ(m_dataStore.Load(&visits), DS_LOAD_SUCCESS);
        visits.SetCurrentIndex(-1);
        for (int index = 0; index < visits.GetCount(); ++index)
        {
            QVXVisit* visit = visits.GetItemAs(index);
            visit->SetPatient(&m_file.GetPatient());
            if (!light)
            {
                ASSERT_EQ(m_dataStore.LoadFullVisit(visit, 1, 0), DS_LOAD_SUCCESS);
            }
            if (visit->GetVisitDateTime().GetDay() == currentDay)
                visits.SetCurrentIndex(index);
        }
        ASSERT_GE(visits.GetCurrentIndex(), 0);
    }

    // A chooser that prints onto the recorder; m_paged names the job once
    // a report opens it.
    std::unique_ptr<QVXReportsDlg> OpenRecordingChooser()
    {
        m_device.Clear();
        m_paged = nullptr;
        auto chooser = OpenChooser();
        chooser->SetTargetFactory(
            [this](bool)
            {
                auto recorder = std::make_unique<PagedRecordingTarget>(m_device);
                m_paged = recorder.get();
                return recorder;
            });
        return chooser;
    }

    // Prints with a chooser that writes PDFs: the path of the file of the
    // visit of the day and the kind. The pictures are kept for a person.
    std::string PrintPdf(const std::function<void(QVXReportsDlg&)>& print, int day, const std::string& kind,
                         const std::string& picture)
    {
        SetPdfFolder(m_pdfFolder.Path());
        auto chooser = OpenChooser(false);
        chooser->GeneratePdfBox()->setChecked(true);
        print(*chooser);
        char name[64];
        std::snprintf(name, sizeof name, "Miller_Mar_%02d_2026_09_00_00_", day);
        const std::string path = m_pdfFolder.Path() + name + kind + ".pdf";
        if (std::filesystem::exists(path) && KeepsPictures())
            SavePagePictures(path, picture);
        return path;
    }

    QVXVisit* VisitOfDay(int day)
    {
        QVXVisitsCollection& visits = m_file.GetVisits();
        for (int index = 0; index < visits.GetCount(); ++index)
            if (visits.GetItemAs(index)->GetVisitDateTime().GetDay() == day)
                return visits.GetItemAs(index);
        return nullptr;
    }

    // The Kinora values of the three passes as the calculations hold them.
    struct Expected
    {
        std::string restingLetters;
        std::string exerciseLetters;
        std::string bodyLetters;
        double values[QVXGXDerivedData::KINORA_LAST_ID - QVXGXDerivedData::KINORA_FIRST_ID + 1] = {};
        bool computed[QVXGXDerivedData::KINORA_LAST_ID - QVXGXDerivedData::KINORA_FIRST_ID + 1] = {};
        double Value(int id) const { return values[id - QVXGXDerivedData::KINORA_FIRST_ID]; }
        bool Computed(int id) const { return computed[id - QVXGXDerivedData::KINORA_FIRST_ID]; }
    };
    Expected Calculate(QVXVisit* resting, QVXVisit* exercise, QVXVisit* current)
    {
        Expected expected;
        QVXAvgType averaging;
        averaging.SetType(int16_t(m_registry.nKinoraAvg == 0 ? 2 : 4));
        averaging.SetX(m_registry.nKinoraAvg);
        averaging.SetY(m_registry.nKinoraAvg);
        QVXGXDerivedData derived;
        auto start = [&](QVXVisit* visit)
        {
            derived.Initialize(&visit->GetGXTest().GetRawData(), &visit->GetGXTest().GetManuallyEnteredData(),
                               &m_file.GetPatient(), visit);
            derived.Compute(averaging, true);
        };
        start(resting);
        derived.ComputeKinora(expected.restingLetters);
        derived.Clear();
        start(exercise);
        derived.ComputeKinoraIndexes(expected.exerciseLetters);
        derived.Clear();
        start(current);
        derived.PrepareKinora(expected.bodyLetters);
        for (int id = QVXGXDerivedData::KINORA_FIRST_ID; id <= QVXGXDerivedData::KINORA_LAST_ID; ++id)
        {
            expected.values[id - QVXGXDerivedData::KINORA_FIRST_ID] = derived.GetKinoraValue(id);
            expected.computed[id - QVXGXDerivedData::KINORA_FIRST_ID] = derived.IsKinoraValueComputed(id);
        }
        return expected;
    }

    PagedRecordingTarget* m_paged = nullptr;
    QVXTestFolder m_pdfFolder;
};

// "%d" of a value rounded to whole numbers, halves away from zero.
inline std::string Rounded(double value)
{
    return std::to_string(int(std::round(value)));
}
} // namespace reporttests
