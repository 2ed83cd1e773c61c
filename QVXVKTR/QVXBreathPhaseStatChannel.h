/*
 * Holds the settings of a per-breath statistic: a breath-state and a flow channel beside the base
 * class source, the phase and statistic numbers, a percent window, a value band and two further
 * limits. The inline setters store what they are given, while SetStatisticChecked tests its
 * argument first.
 */
#pragma once

#include "QVXChannel.h"
#include <cfloat>

// A statistic of a value channel over one phase of each breath.
class QVXBreathPhaseStatChannel : public QVXChannel
{
public:
    ~QVXBreathPhaseStatChannel() override;
    // False, and reported, for a statistic outside 0..7.
    bool SetStatisticChecked(int statistic);

    QVXChannel* GetBreathState() const { return m_breathState; }
    void SetBreathState(QVXChannel* value) { m_breathState = value; }
    QVXChannel* GetReferenceFlow() const { return m_referenceFlow; }
    void SetReferenceFlow(QVXChannel* value) { m_referenceFlow = value; }
    int GetPhase() const { return m_phase; }
    void SetPhase(int value) { m_phase = value; }
    int GetStatistic() const { return m_statistic; }
    // Stores the number as it comes; use SetStatisticChecked for one that may lie outside 0..7.
    void SetStatistic(int value) { m_statistic = value; }
    int GetStartPercent() const { return m_startPercent; }
    void SetStartPercent(int value) { m_startPercent = value; }
    int GetWindowPercent() const { return m_windowPercent; }
    void SetWindowPercent(int value) { m_windowPercent = value; }
    double GetBandLow() const { return m_bandLow; }
    void SetBandLow(double value) { m_bandLow = value; }
    double GetBandHigh() const { return m_bandHigh; }
    void SetBandHigh(double value) { m_bandHigh = value; }
    double GetPercentage() const { return m_percentage; }
    void SetPercentage(double value) { m_percentage = value; }
    double GetPlateauThreshold() const { return m_plateauThreshold; }
    void SetPlateauThreshold(double value) { m_plateauThreshold = value; }

private:
    // Borrowed pointers: the destructor doesn't delete them, so their owner must keep both
    // channels alive while they are set here.
    QVXChannel* m_breathState = nullptr;
    QVXChannel* m_referenceFlow = nullptr;
    int m_phase = 0;
    int m_statistic = 0;
    int m_startPercent = 0;
    int m_windowPercent = 100;
    // The widest finite band, so no finite value falls outside it until a limit is set.
    double m_bandLow = -DBL_MAX;
    double m_bandHigh = DBL_MAX;
    double m_percentage = 0.0;
    double m_plateauThreshold = 0.0;
};
