#pragma once

#include "QVXTestController.h"

#include <atomic>
#include <mutex>
#include <vector>

// Serves the canopy's fan-speed screen: while the operator adjusts the fan,
// the worker thread keeps measuring the inspired O2 and CO2 fractions with
// the gas-exchange sample pump running, appends every sample to the
// screen's point list and averages the fractions over blocks of 25 samples.
// When the operator accepts, the means of the latest complete block at that
// moment become the canopy's inspired-gas settings of device 0 (thread
// command 18 does the same between blocks). Without such a block (none yet,
// or the analyzer left the last one unfilled) nothing is written.
//
// The point list grows for the whole run (emptied when the run starts); the
// screen reads it under PointListMutex, which the worker holds while it
// appends. The accepted means go into device 0's set-up record under
// SetupMutex; while the thread runs, the screen reads or stores that record
// under it too.
class QVXFanSpeedTestController : public QVXTestController
{
public:
    // Thread command: write the current means to the device.
    static constexpr int COMMAND_ACCEPT = 18;
    // Samples per averaging block.
    static constexpr int BLOCK_SAMPLES = 25;
    // Device settings of the canopy's inspired fractions, in percent.
    static constexpr int SETUP_CANOPY_FICO2 = 5150;
    static constexpr int SETUP_CANOPY_FIO2 = 5151;

    struct FAN_SPEED_PNT
    {
        double time = 0.0; // s
        double o2 = 0.0;   // O2 %
        double co2 = 0.0;  // CO2 %
    };

    QVXFanSpeedTestController(QVXVKTRBoss* boss, QVXTestWindow* window);
    ~QVXFanSpeedTestController() override;

    void Run() override;

    // The screen's list; set before the thread starts.
    void SetPointList(std::vector<FAN_SPEED_PNT>* points) { m_points = points; }
    std::mutex& PointListMutex() { return m_pointMutex; }
    std::mutex& SetupMutex() { return m_setupMutex; }

    // The means of the latest complete block (0 before the first and after
    // a block the analyzer left unfilled).
    double GetMeanO2() const { return m_meanO2; }
    double GetMeanCO2() const { return m_meanCO2; }
    bool HasMeans() const;
    // Both means of the latest complete block, read together; false when
    // there is no such block.
    bool LatestMeans(double& o2, double& co2) const;
    // Writes the latest complete block's means to device 0 now; false, with
    // nothing written, when there is no such block.
    bool Accept();
    // Writes the given reference (the means a screen shows) to device 0.
    void StoreReference(double o2, double co2);

private:
    // Fills one block; a silent hardware ends it early with means of 0.
    void AcquireBlock(int rate);
    // Appends a point and answers its index in the run.
    size_t AppendPoint(int rate, double o2, double co2);

    bool m_stop = false;
    std::vector<FAN_SPEED_PNT>* m_points = nullptr;
    size_t m_pointCount = 0;
    std::mutex m_pointMutex;
    std::mutex m_setupMutex;
    mutable std::mutex m_meansMutex;
    std::atomic<double> m_meanO2{0.0};
    std::atomic<double> m_meanCO2{0.0};
    bool m_haveMeans = false;
};
