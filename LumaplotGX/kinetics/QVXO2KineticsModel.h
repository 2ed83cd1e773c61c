#pragma once

#include "QVXGraphModel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The four time markers of the kinetics graph: A and B bound the onset
// window after the start, C and D the recovery window.
enum QVXO2KineticsMarker : int
{
    O2K_MARKER_A = 0,
    O2K_MARKER_B = 1,
    O2K_MARKER_C = 2,
    O2K_MARKER_D = 3,
    O2K_MARKER_NONE = -1,
};

// One phase fitted with a one-exponential model.
struct QVXO2KineticsPhase
{
    double timeConstantSeconds = 0.0;
    double determination = 0.0; // R squared of the model over the window
    double oxygenLitres = 0.0;  // deficit of the onset, debt of the recovery
    double cumulativeLitres = 0.0;
    std::vector<double> curveMinutes;
    std::vector<double> curveVO2;
};

// Oxygen uptake of an exercise test breath by breath (time in minutes, VO2
// in L/min) and its kinetics: rest and end-of-exercise averages, a
// one-exponential model of the onset from the start to marker B and of the
// recovery from its start to marker D, found by a grid search of the time
// constant in steps of 0.1 s. Times are minutes of the test clock.
class QVXO2KineticsModel : public QVXGraphModel
{
public:
    // Kinetics need this much from the start to the recovery start, and
    // from the recovery start to the last breath for the recovery analysis.
    static constexpr double minimumPhaseMinutes = 6.0;
    // A marker is grabbed within this many minutes of the mouse.
    static constexpr double grabMinutes = 0.1;

    // Persisted properties.
    short AverageType = 0;
    short AverageX = 5;
    short AverageY = 180;
    short RestAvgSeconds = 30;
    short RecoveryAvgSeconds = 30;
    short CalcStartPoint = 1;

    // Marker times; 0 means not set.
    std::array<double, 4> markers{};

    // The visit's breaths.
    std::vector<double> minutes;
    std::vector<double> vo2;
    double startTime = 0.0;
    int startBreath = 0;
    double recoveryTime = 0.0;
    int recoveryBreath = 0;
    double lastTime = 0.0;
    QString startLabel = QStringLiteral("Work");

    // State of the last load.
    bool attached = false;
    bool exerciseTest = false;
    bool enoughData = false;
    bool recoveryLongEnough = false;

    // Results of the last computation.
    int onsetWindowEnd = -1;
    int recoveryWindowEnd = -1;
    double vo2AtB = 0.0;
    double vo2AtD = 0.0;
    double restAverage = 0.0;
    double endExerciseAverage = 0.0;
    std::array<double, 4> modelled{}; // VO2 of the models at A, B, C, D
    QVXO2KineticsPhase onset;
    QVXO2KineticsPhase recovery;
    double recoveryMinutes = 0.0; // D minus the recovery start

    // Axis maxima the lines run to; found from the breaths when loaded.
    double xAxisMax = 1.0;
    double yAxisMax = 1.0;

    // Takes the breaths and the start and recovery times (steps after the
    // script-type check of a load). False when there is less than
    // minimumPhaseMinutes from the start to the recovery: nothing changes
    // but the enough-data flag. Markers still 0 get their defaults.
    bool SetBreaths(std::vector<double> breathMinutes, std::vector<double> breathVO2, int start,
                    int recoveryStart);
    // Averages, window ends and both fits from the current markers.
    void Compute();
    // Where a marker dropped at x lands, by the rules that keep A < B
    // within start..recovery and C < D within recovery..last breath.
    double DropPosition(int marker, double x) const;
    // The marker within grabMinutes of x (A, B, C, D in that order; C and D
    // only with a long enough recovery), or O2K_MARKER_NONE.
    int MarkerNear(double x) const;
    bool MarkerActive(int marker) const { return marker <= O2K_MARKER_B || recoveryLongEnough; }

    // The lines of the two results boxes.
    QStringList ExerciseResultLines() const;
    QStringList RecoveryResultLines() const;
    // "m:ss" of a time difference in minutes; seconds are truncated.
    static QString MinutesSecondsText(double minutes);

private:
    void FitOnset();
    void FitRecovery();
};
