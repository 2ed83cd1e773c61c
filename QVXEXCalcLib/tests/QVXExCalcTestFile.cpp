/*
 * Builds patient files from synthetic visits and sets up the calculation object that tests run on
 * them. The three constructors differ in how they fill the first visit and share one routine for
 * the rest. Both fixtures create their object under the same fixed locale and release it before
 * the locale is put back.
 */
#include "QVXExCalcTestFile.h"

#include "QVXLocale.h"

#include <sodium.h>

#include <algorithm>

QVXExCalcTestFile::QVXExCalcTestFile(int visitCount, int rampBreaths)
{
    synthetic::GXVisit first;
    if (rampBreaths > 0)
        synthetic::FillRampTest(first, rampBreaths);
    AddVisits(visitCount, &first);
}

QVXExCalcTestFile::QVXExCalcTestFile(int visitCount, const std::vector<double>& breathTimes)
{
    synthetic::GXVisit first;
    int number = 0;
    for (double time : breathTimes)
    {
        synthetic::Breath breath;
        breath.time = time;
        // Each breath recognisable by its heart rate.
        breath.heartRate = 60.0 + number++;
        synthetic::AddBreath(first.RawData(), breath);
    }
    AddVisits(visitCount, &first);
}

QVXExCalcTestFile::QVXExCalcTestFile(int visitCount, const std::function<void(synthetic::GXVisit&)>& fill)
{
    synthetic::GXVisit first;
    fill(first);
    AddVisits(visitCount, &first);
}

// Only visit 0 takes the prepared data; later ones are empty. Index 2, for example, gets key 103
// and starts on 3 March 2024 at 9:00.
void QVXExCalcTestFile::AddVisits(int visitCount, synthetic::GXVisit* first)
{
    file.GetPatient() = first->patient;
    file.GetPatient().SetIDNumber("ID-1");
    for (int index = 0; index < visitCount; ++index)
    {
        synthetic::GXVisit empty;
        QVXVisit visit = index == 0 ? first->visit : empty.visit;
        visit.GetKey().SetKey(101 + index);
        const QVXOleDateTime time = QVXOleDateTime(2024, 3, 1, 9, 0, 0).SecondsLater(86400LL * index);
        visit.SetVisitDateTime(time);
        visit.GetGXTest().SetStartTime(time);
        visit.GetGXTest().SetExists(true);
        file.GetVisits().Append(visit);
    }
    // Done in a second pass on the visits held by the file. They point at the file's own patient
    // and so must not outlive it.
    for (int index = 0; index < visitCount; ++index)
        Visit(index).SetPatient(&file.GetPatient());
    // No visit is current until a test chooses one.
    file.GetVisits().SetCurrentIndex(-1);
}

void QVXExCalcTestFile::AddLogEntry(int visit, int32_t type, int seconds, const std::string& text)
{
    QVXVisitLogEntry entry;
    entry.SetType(type);
    entry.SetTime(Test(visit).GetStartTime().SecondsLater(seconds));
    entry.SetText(text);
    Visit(visit).GetVisitLog().Append(entry);
}

namespace
{
// The locale is set before the object is created, so that it works under it from the start.
std::shared_ptr<IQVXExCalc> CreateUnderFixedLocale(QVXExCalcSession& session)
{
    QVXFixedLocale::Settings settings;
    settings.decimalSeparator = ",";
    QVXSetLocale(std::make_shared<QVXFixedLocale>(settings));
    session.Role.SetRight(QVXRole::ViewPatient, true);
    return QVXCreateExCalc(QVX_EXCALC_PROGID, session);
}
} // namespace

void QVXExCalcTest::SetUp()
{
    calc = CreateUnderFixedLocale(session);
}

void QVXExCalcDatabaseTest::SetUp()
{
    QVXPatientDataStoreTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    calc = CreateUnderFixedLocale(session);
}

void QVXExCalcDatabaseTest::TearDown()
{
    // Null when SetUp stopped early because the base class skipped or failed.
    if (calc != nullptr)
    {
        calc->DetachExistingPatientFile();
        calc->DetachExistingPatientFile();
        calc.reset();
    }
    QVXSetLocale(nullptr);
    QVXPatientDataStoreTest::TearDown();
}

void QVXExCalcTest::TearDown()
{
    calc->DetachExistingPatientFile();
    calc->DetachExistingPatientFile();
    calc.reset();
    QVXSetLocale(nullptr);
}

void QVXExCalcTest::AttachWithVisit(QVXExCalcTestFile& testFile, int visit)
{
    ASSERT_EQ(calc->AttachExistingPatientFile(&testFile.file), S_OK);
    ASSERT_EQ(calc->SetCurrentVisit(visit, 0), S_OK);
}

int32_t QVXExCalcTest::ComputedSlot()
{
    int32_t slot = -1;
    EXPECT_EQ(calc->AddGXCalc(&slot), S_OK);
    EXPECT_EQ(calc->InitializeGXCalc(slot), S_OK);
    EXPECT_EQ(calc->ComputeGXCalc(slot, 0, 0, 0, 0), S_OK);
    return slot;
}

bool QVXRecordingClient::Invoke(const std::string& name)
{
    // A name that is not handled is refused without being recorded.
    if (!m_handled.empty() && std::find(m_handled.begin(), m_handled.end(), name) == m_handled.end())
        return false;
    // Recorded before the callback runs, so the callback already finds the current call in the
    // list.
    calls.push_back(name);
    if (onCall)
        onCall(name);
    return true;
}

std::string QuickPasswordHash(const std::string& password)
{
    char hash[crypto_pwhash_STRBYTES] = {};
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0 || crypto_pwhash_str(hash, password.data(), password.size(),
                                               crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        ADD_FAILURE() << "no password hash";
    return hash;
}
