#pragma once

#include "CQVXExCalc.h"
#include "GXTestServer.h"
#include "QVXExCalcSession.h"
#include "QVXPatientFile.h"

#include <limits>
#include <vector>

// What the server of the ramp test holds: its session and the patient file.
// A base of its own, so both exist before the server and outlive it.
struct GXRampTestFile
{
    QVXExCalcSession session;
    QVXPatientFile file;
};

// The calculation server on the simulated analyzer's ramp test on a cycle
// ergometer, recorded breath by breath as the exercise acquisition records
// it (the bike's load, cadence and heart rate, then the analyzer's breath
// values). Only the variable definitions, which the server reads from a
// database that pictures and tests do not have, come from the test
// server's list.
class GXRampTestServer : private GXRampTestFile, public CQVXExCalc
{
public:
    GXRampTestServer();
    ~GXRampTestServer() override;

    QVXGXTest& RampTest();
    // The ramp test's breath records, as the acquisition records them; with
    // a time, only the breaths that start before it (the rest, for instance).
    // Sped up, the test as the simulated analyzer plays it that many times
    // as fast (its times are the played ones).
    static void RecordRampTest(QVXGXSourceData& data,
                               double untilSeconds = std::numeric_limits<double>::infinity(),
                               double speedUp = 1.0);

    HRESULT GetVariableCount(int16_t type, int32_t* count) override;
    HRESULT GetVariable2(int32_t index, int16_t type, std::string* name, int32_t* id, double* minimum,
                         double* maximum, double* step, int16_t* decimals, int16_t* graphDecimals,
                         std::string* unit, int32_t* testType, int32_t* level, std::string* fixed,
                         int32_t* ratio, double* autoScaleMinimum) override;

private:
    const std::vector<GXTestServer::Variable> m_variables = GXTestServer::DefaultVariables();
};
