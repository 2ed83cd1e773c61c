/*
 * Generates a noisy oxygen-uptake curve from a profile and serves it breath by breath through the
 * calculation-server interface. SetProfile does the work: it fills the parallel time and uptake
 * lists and then finds the phase-start breaths in them, and the getters only read these results.
 * Compute calls are merely recorded. A changed profile must go through SetProfile, since writing
 * the field alone leaves the lists and start breaths as they were.
 */
#pragma once

#include "fvc/FVCStubExCalc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Oxygen uptake of a square-wave exercise test, breath by breath: rest at a
// baseline, then (after the exercise start and a delay) a one-exponential
// rise to baseline + amplitude at the start of work, and a one-exponential
// fall back to the baseline from the start of recovery. Breaths come every
// breathSeconds from 0, with Gaussian noise of a fixed seed.
struct KineticsProfile
{
    double baseline = 0.40;  // L/min
    double amplitude = 1.60; // L/min above the baseline
    double exerciseStartSeconds = 180;
    double delaySeconds = 20; // work start after the exercise start
    // After one time constant about 63 % of the rise is done: 30 s into work the uptake is near
    // 0.40 + 1.60 * 0.632 = 1.41 L/min.
    double onsetTauSeconds = 30;
    double exerciseSeconds = 480; // work start to recovery start
    double recoveryTauSeconds = 45;
    double recoverySeconds = 480;
    double breathSeconds = 4;
    double noise = 0.02; // standard deviation, L/min
    unsigned seed = 7;

    double WorkStartSeconds() const { return exerciseStartSeconds + delaySeconds; }
    // With the defaults work starts at 180 + 20 = 200 s and recovery at 200 + 480 = 680 s.
    double RecoveryStartSeconds() const { return WorkStartSeconds() + exerciseSeconds; }
    // The noise-free uptake at a time.
    double VO2At(double seconds) const
    {
        const double work = WorkStartSeconds();
        const double recovery = RecoveryStartSeconds();
        // At the work start itself the rise formula applies and gives exactly the baseline, so the
        // curve has no step there.
        if (seconds < work)
            return baseline;
        if (seconds < recovery)
            return baseline + amplitude * (1.0 - std::exp(-(seconds - work) / onsetTauSeconds));
        // The fall starts from the level really reached, which a short exercise keeps below the
        // full amplitude. Asking just before recovery lands in an earlier branch, so the recursion
        // goes one level deep; asking at recovery itself would never end.
        const double end = VO2At(recovery - 1e-9);
        return baseline + (end - baseline) * std::exp(-(seconds - recovery) / recoveryTauSeconds);
    }
};

// A calculation server that serves one such test to the kinetics and the
// exercise-prescription controls.
class KineticsTestServer : public FVCStubExCalc
{
public:
    explicit KineticsTestServer(const KineticsProfile& profile = {}) { SetProfile(profile); }

    void SetProfile(const KineticsProfile& newProfile)
    {
        profile = newProfile;
        minutes.clear();
        vo2.clear();
        // A fresh generator per call makes the same profile give the same noise each time.
        std::mt19937 random(profile.seed);
        std::normal_distribution<double> noise(0.0, profile.noise);
        const double end = profile.RecoveryStartSeconds() + profile.recoverySeconds;
        // The tolerance keeps the last breath despite rounding: the defaults end at 1160 s and
        // give 291 breaths. breathSeconds must be positive, or the loop would not end.
        for (double t = 0; t <= end + 1e-9; t += profile.breathSeconds)
        {
            minutes.push_back(t / 60.0);
            vo2.push_back(profile.VO2At(t) + (profile.noise > 0 ? noise(random) : 0.0));
        }
        // The breath lookups search the list of times, so they have to follow the loop that fills
        // it.
        exerciseStartBreath = BreathAt(profile.exerciseStartSeconds);
        workStartBreath = BreathAt(profile.WorkStartSeconds());
        recoveryStartBreath = BreathAt(profile.RecoveryStartSeconds());
    }
    int BreathAt(double seconds) const
    {
        // Binary search for the first breath at or after the time, relying on ascending times. At
        // 4 s per breath, 180 s gives breath 45 and 182 s gives 46. A time past the end gives the
        // breath count, which is no valid index.
        const auto found = std::lower_bound(minutes.begin(), minutes.end(), seconds / 60.0 - 1e-9);
        return int(found - minutes.begin());
    }
    void Notify(const std::string& name)
    {
        // Copied so that a client may leave or join the list while it is being called.
        const auto listed = clients;
        for (const auto& client : listed)
            client->Invoke(name);
    }

    KineticsProfile profile;
    std::vector<double> minutes;
    std::vector<double> vo2;
    int32_t scriptType = 0;
    int32_t exerciseStartBreath = 0;
    int32_t workStartBreath = 0;
    int32_t recoveryStartBreath = 0;
    // Exercise prescription: heart rate at the threshold (0: none) and limits in percent.
    float thresholdHeartRate = 150.0f;
    // In the order GetGXExerScript hands them out: fat lower and upper, then training lower and
    // upper.
    int16_t limits[4] = {60, 80, 75, 90};

    std::vector<std::shared_ptr<IQVXExCalcClient>> clients;
    int slotsAdded = 0;
    std::vector<int32_t> slotsRemoved;
    int computations = 0;
    int32_t lastAverageType = -1;

    HRESULT HasVisitData(int32_t* b) override
    {
        *b = 1;
        return S_OK;
    }
    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient> client) override
    {
        clients.push_back(std::move(client));
        return S_OK;
    }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient* client) override
    {
        // Compares addresses and removes every entry of the client; an unknown one is no error.
        std::erase_if(clients, [client](const auto& listed) { return listed.get() == client; });
        return S_OK;
    }
    HRESULT AddGXCalc(int32_t* index) override
    {
        *index = slotsAdded++;
        return S_OK;
    }
    HRESULT RemoveGXCalc(int32_t index) override
    {
        slotsRemoved.push_back(index);
        return S_OK;
    }
    // Nothing to prepare, as SetProfile has already built the data.
    HRESULT InitializeGXCalc(int32_t) override { return S_OK; }
    HRESULT ComputeGXCalc(int32_t, int32_t type, int32_t, int32_t, int32_t) override
    {
        // The averaging arguments do not alter the data, so the unaveraged breaths are served
        // whatever type was asked for.
        ++computations;
        lastAverageType = type;
        return S_OK;
    }
    HRESULT GetGXScriptType(int32_t* type) override
    {
        *type = scriptType;
        return S_OK;
    }
    HRESULT GetGXBreathCount(int32_t, int32_t* count) override
    {
        *count = int32_t(minutes.size());
        return S_OK;
    }
    HRESULT GetGXWorkStartBreath(int32_t, int32_t* breath) override
    {
        *breath = workStartBreath;
        return S_OK;
    }
    HRESULT GetGXExerciseStartBreath(int32_t, int32_t* breath) override
    {
        *breath = exerciseStartBreath;
        return S_OK;
    }
    HRESULT GetGXRecoveryStartBreath(int32_t, int32_t* breath) override
    {
        *breath = recoveryStartBreath;
        return S_OK;
    }
    HRESULT GetGXBxBData(int32_t, int32_t variable, int32_t breath, double* value) override
    {
        // The negative test comes first because the cast to size_t would turn -1 into a huge
        // number.
        if (breath < 0 || size_t(breath) >= minutes.size())
            return DISP_E_EXCEPTION;
        // Time is in minutes and uptake in L/min, as stored; other variables are refused and the
        // output stays unwritten.
        if (variable == 3021)
            *value = minutes[size_t(breath)];
        else if (variable == 3190)
            *value = vo2[size_t(breath)];
        else
            return DISP_E_EXCEPTION;
        return S_OK;
    }
    HRESULT GetGXSummaryData(int32_t, int32_t variable, int32_t type, int32_t* empty, float* value) override
    {
        // Only this pair of variable and summary type is answered. A threshold of exactly 0 sets
        // the empty flag.
        if (variable != 3078 || type != 10203)
            return DISP_E_EXCEPTION;
        *empty = thresholdHeartRate == 0.0f ? 1 : 0;
        *value = thresholdHeartRate;
        return S_OK;
    }
    HRESULT GetGXExerScript(std::string* script, int16_t* fatLower, int16_t* fatUpper, int16_t* trainingLower,
                            int16_t* trainingUpper) override
    {
        *script = "Walk 30 minutes a day.";
        *fatLower = limits[0];
        *fatUpper = limits[1];
        *trainingLower = limits[2];
        *trainingUpper = limits[3];
        return S_OK;
    }
};
