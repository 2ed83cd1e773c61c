#pragma once

#include <functional>
#include <string>

class QVXDataStore;
class QVXPatient;
class QVXStravoRegistry;
class QVXVisit;
class QWidget;

// What the visit screen and its pages take from the application when they
// open: the current patient and visit, the data store and the screen
// settings (none owned), and the application services they call. A service
// left empty is skipped.
struct QVXVisitHubContext
{
    QVXPatient* patient = nullptr;
    QVXVisit* visit = nullptr;
    QVXDataStore* dataStore = nullptr;
    QVXStravoRegistry* settings = nullptr;

    // Zeroes the flowmeter, with the window for its messages and status box.
    std::function<void(QWidget* parent)> zeroFlow;
    // Hands the visit's ambient conditions to the hardware manager
    // (degrees Celsius, mmHg, percent).
    std::function<void(double temperature, double pressure, double humidity)> setEnvironment;
    // Shows a failure with the program's text and the cause's own text.
    std::function<void(const std::string& message, const std::string& cause)> reportException;
    // Whether the screen locks the stored patient it opens (the data store
    // then names this workstation as the holder).
    bool usePatientLocks = false;
    // Who holds a patient's lock while this screen has it open, as other
    // workstations are told (the workstation's name).
    std::string lockCaller;
    // Seconds after its last renewal when another workstation may take the
    // lock over; the screen renews well within it.
    int lockTimeoutSeconds = 600;
    // Computes the predicted values of the visit and stores them into it.
    std::function<void(QVXPatient& patient, QVXVisit& visit)> calculatePredicteds;
};
