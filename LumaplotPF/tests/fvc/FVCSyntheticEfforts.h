#pragma once

#include "QVXFVCEffort.h"
#include "QVXOleDateTime.h"

#include <cmath>
#include <numbers>

// Forced expirations of an adult, sampled at 100 Hz, for tests, the gallery
// and the benchmarks. The flow rises linearly to the peak in 0.1 s and then
// falls off along two exponentials (0.25 s and 0.7 s); with the default
// shape FVC is about 4.5 L, PEF 9 L/s and FEV1 3.7 L. The inspiration
// closes the loop from the end of the expiration with a half sine, and
// three tidal breaths at FRC precede the blow. Volumes rise with
// expiration, as the traces are stored.
namespace FVCSynthetic
{
struct Shape
{
    double peakFlow = 9.0;      // L/s
    double scale = 1.0;         // volume scale of the expiration (effort to effort variation)
    double peakInspiratory = 6; // L/s
    double expirationSeconds = 6.0;
    int tidalBreaths = 3;
    double tidalVolume = 0.5;         // L
    double inspiratoryCapacity = 3.0; // L, FRC's expired volume from TLC
};

constexpr double SAMPLE_SECONDS = 0.01;
constexpr double RISE_SECONDS = 0.1;

inline double ExpiratoryFlow(const Shape& shape, double seconds)
{
    double peak = shape.peakFlow * shape.scale;
    if (seconds < RISE_SECONDS)
        return peak * seconds / RISE_SECONDS;
    double after = seconds - RISE_SECONDS;
    return peak * (0.556 * std::exp(-after / 0.25) + 0.444 * std::exp(-after / 0.7));
}

// A measured effort of the given kind at hh:mm:ss on 12 March 2026.
inline QVXFVCEffort MakeEffort(uint8_t kind, int hour, int minute, int second, const Shape& shape = Shape())
{
    QVXFVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, second));
    effort.SetEffortTypeID(kind);

    QVXFVLExpiratorySourceData& expiration = effort.GetFVLExpiratorySourceData();
    double volume = 0.0;
    double fev1 = 0.0;
    double peak = 0.0;
    int samples = int(std::lround(shape.expirationSeconds / SAMPLE_SECONDS));
    for (int sample = 0; sample <= samples; ++sample)
    {
        double seconds = sample * SAMPLE_SECONDS;
        double flow = sample == samples ? 0.0 : ExpiratoryFlow(shape, seconds);
        if (sample > 0)
            volume += 0.5 * (flow + ExpiratoryFlow(shape, seconds - SAMPLE_SECONDS)) * SAMPLE_SECONDS;
        double roundedVolume = std::round(volume * 1000.0) / 1000.0;
        double roundedFlow = std::round(flow * 1000.0) / 1000.0;
        expiration.AddTracePoint({roundedVolume, seconds, roundedFlow});
        if (sample == 100)
            fev1 = roundedVolume;
        peak = std::max(peak, flow);
    }
    double fvc = std::round(volume * 1000.0) / 1000.0;
    expiration.SetDataState(QVXSourceData::DATA_STATE_LOADED);

    // The inspiration starts where the expiration ended, at zero flow.
    QVXFVLInspiratorySourceData& inspiration = effort.GetFVLInspiratorySourceData();
    double inspiredVolume = fvc * 0.97;
    double inspirationSeconds = inspiredVolume * std::numbers::pi / (2.0 * shape.peakInspiratory);
    int inspiratorySamples = int(std::lround(inspirationSeconds / SAMPLE_SECONDS));
    for (int sample = 0; sample <= inspiratorySamples; ++sample)
    {
        double fraction = double(sample) / inspiratorySamples;
        double flow = -shape.peakInspiratory * std::sin(std::numbers::pi * fraction);
        double inVolume = fvc - inspiredVolume * (1.0 - std::cos(std::numbers::pi * fraction)) / 2.0;
        inspiration.AddTracePoint({std::round(inVolume * 1000.0) / 1000.0,
                                   shape.expirationSeconds + sample * SAMPLE_SECONDS,
                                   std::round(flow * 1000.0) / 1000.0});
    }
    inspiration.SetDataState(QVXSourceData::DATA_STATE_LOADED);

    // Tidal breaths at FRC: an inspiration then an expiration, 4 s each breath.
    QVXFVLTidalSourceData& tidal = effort.GetFVLTidalSourceData();
    int tidalSamples = shape.tidalBreaths * 400;
    for (int sample = 0; sample <= tidalSamples; ++sample)
    {
        double phase = 2.0 * std::numbers::pi * sample / 400.0;
        double tidalVolume = shape.inspiratoryCapacity - shape.tidalVolume * (1.0 - std::cos(phase)) / 2.0;
        double flow = -shape.tidalVolume * std::numbers::pi / 4.0 * std::sin(phase);
        tidal.AddTracePoint({std::round(tidalVolume * 1000.0) / 1000.0, std::round(flow * 1000.0) / 1000.0});
    }
    if (shape.tidalBreaths > 0)
        tidal.SetDataState(QVXSourceData::DATA_STATE_LOADED);

    effort.SetVariable(QVXFVCEffort::FVC, fvc);
    effort.SetVariable(QVXFVCEffort::FEV1, fev1);
    effort.SetVariable(QVXFVCEffort::FEFMax, std::round(peak * 100.0) / 100.0);
    effort.SetVariable(QVXFVCEffort::PEF, std::round(peak * 60.0));
    effort.SetVariable(QVXFVCEffort::ToFEFMax, RISE_SECONDS);
    effort.SetVariable(QVXFVCEffort::TLC, 6.2);
    effort.SetVariable(QVXFVCEffort::RV, 1.6);
    effort.SetVariable(QVXFVCEffort::ICSVC, shape.inspiratoryCapacity);
    return effort;
}

// Predicted values of the same adult.
struct Predicted
{
    double FVC = 4.7, FEFMax = 9.4, FEF25 = 8.0, FEF50 = 5.2, FEF75 = 2.3;
    double FIF25 = 5.5, FIF50 = 6.0, FIF75 = 5.4, TLC = 6.6, RV = 1.8;
};

inline QVXFVCEffort MakePredictedEffort(const Predicted& values = Predicted())
{
    QVXFVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(1801, 1, 1, 0, 0, 0));
    effort.SetEffortTypeID(QVXPFEffort::KindPredicted);
    effort.SetVariable(QVXFVCEffort::FVC, values.FVC);
    effort.SetVariable(QVXFVCEffort::FEFMax, values.FEFMax);
    effort.SetVariable(QVXFVCEffort::FEF25, values.FEF25);
    effort.SetVariable(QVXFVCEffort::FEF50, values.FEF50);
    effort.SetVariable(QVXFVCEffort::FEF75, values.FEF75);
    effort.SetVariable(QVXFVCEffort::FIF25, values.FIF25);
    effort.SetVariable(QVXFVCEffort::FIF50, values.FIF50);
    effort.SetVariable(QVXFVCEffort::FIF75, values.FIF75);
    effort.SetVariable(QVXFVCEffort::TLC, values.TLC);
    effort.SetVariable(QVXFVCEffort::RV, values.RV);
    return effort;
}
} // namespace FVCSynthetic
