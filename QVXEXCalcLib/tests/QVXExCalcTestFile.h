#pragma once

#include "CQVXExCalc.h"
#include "QVXExCalcSession.h"

#include "QVXFixedLocale.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXPatientFile.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A patient file for the calculation server's tests: the synthetic adult
// patient with visits keyed 101, 102, ... one day apart from 1 March 2024,
// each with a gas-exchange test (loaded) that starts at the visit's time.
class QVXExCalcTestFile
{
public:
    // Visit 0 gets a ramp test of rampBreaths breaths (none for 0).
    explicit QVXExCalcTestFile(int visitCount, int rampBreaths = 0);
    // Visit 0 gets one record at each of these elapsed times in seconds, with
    // heart rates 60, 61, ...; the first record heads the derived rows, so
    // breath b is the record b + 1.
    QVXExCalcTestFile(int visitCount, const std::vector<double>& breathTimes);
    // Visit 0 gets the test that fill makes of the synthetic visit.
    QVXExCalcTestFile(int visitCount, const std::function<void(synthetic::GXVisit&)>& fill);

    QVXVisit& Visit(int index) { return *file.GetVisits().GetItemAs(index); }
    QVXGXTest& Test(int index) { return Visit(index).GetGXTest(); }
    // A log entry of the given type at seconds after the test start.
    void AddLogEntry(int visit, int32_t type, int seconds, const std::string& text);

    QVXPatientFile file;

private:
    void AddVisits(int visitCount, synthetic::GXVisit* first);
};

// A calculation object on a fresh session whose staff member may view
// patients, under a fixed locale with "," as the decimal separator.
class QVXExCalcTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    int32_t LastCode() const { return calc->GetLastException().code; }
    // Attaches the file and makes its visit current.
    void AttachWithVisit(QVXExCalcTestFile& testFile, int visit = 0);
    // A computed slot on the current visit, averaging none.
    int32_t ComputedSlot();

    QVXExCalcSession session;
    std::shared_ptr<IQVXExCalc> calc;
};

// The same on a fresh patient database of each backend, open in the test's
// own data store, whose settings the object's data store opens too.
class QVXExCalcDatabaseTest : public QVXPatientDataStoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    int32_t LastCode() const { return calc->GetLastException().code; }

    QVXExCalcSession session;
    std::shared_ptr<IQVXExCalc> calc;
};

// The password's Argon2id hash at libsodium's least cost. A hash names its
// own cost, so a member stored with it logs in exactly as one stored with
// the interactive cost, without each test paying that cost.
std::string QuickPasswordHash(const std::string& password);

// A notify client that records the names it is called with; it handles
// only those given (all when none are).
class QVXRecordingClient : public IQVXExCalcClient
{
public:
    explicit QVXRecordingClient(std::vector<std::string> handled = {}) : m_handled(std::move(handled)) {}
    bool Invoke(const std::string& name) override;

    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;

private:
    std::vector<std::string> m_handled;
};
