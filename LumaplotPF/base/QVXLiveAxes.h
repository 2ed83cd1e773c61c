#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The axes of a live volume graph while they follow the data: a control's
// real-time state derives from it (one per control, never shared). The
// automatic volume axis starts with room above the previous effort and puts
// the trace at 60 % of it; the axes grow in steps.
struct QVXLiveAxes
{
    static constexpr double VolumeHeadroomL = 1.6;
    static constexpr double VolumeOffsetShare = 0.6;
    // The same share in millilitres per litre of axis: 6 * 0.6 * 1000 in
    // doubles is 3599.99..., which would cut to 3599 mL.
    static constexpr double VolumeOffsetMLPerL = 600.0;
    static constexpr double TimeStepS = 5.0;
    static constexpr double VolumeStepL = 1.0;
    static constexpr int32_t ShiftML = 1000;
    // No lung and no drift of a live trace comes near this many litres: a
    // sample beyond it is a fault of its source and breaks the line, as a
    // sample that is not a number does.
    static constexpr double PlausibleVolumeL = 100.0;

    // Nor does a live effort run for an hour, or a flow pass this many
    // litres a second: beyond them a time or a flow breaks the line too,
    // instead of drawing to the chart's edge and growing an axis per sample.
    static constexpr double PlausibleTimeS = 3600.0;
    static constexpr double PlausibleFlowLS = 100.0;

    static bool IsPlausibleVolume(double volumeL)
    {
        return std::isfinite(volumeL) && std::abs(volumeL) <= PlausibleVolumeL;
    }
    static bool IsPlausibleTime(double timeS)
    {
        return std::isfinite(timeS) && std::abs(timeS) <= PlausibleTimeS;
    }
    static bool IsPlausibleFlow(double flowLS)
    {
        return std::isfinite(flowLS) && std::abs(flowLS) <= PlausibleFlowLS;
    }

    explicit QVXLiveAxes(double automaticTimeS, double volumeL = 10.0, double savedVolumeL = 0.0)
        : volumeAxisMax(volumeL), savedVolumeAxisMax(savedVolumeL), timeAxisMax(automaticTimeS),
          automaticTimeAxisMax(automaticTimeS)
    {
    }

    double volumeAxisMax;       // L, while VolumeMax is 0
    double savedVolumeAxisMax;  // L, as Clear computed it
    double timeAxisMax;         // s, while TimeMax is 0
    int32_t volumeOffsetML = 0; // lifts the trace to 60 % of the axis
    // The time axis a new live graph starts with while TimeMax is 0.
    double automaticTimeAxisMax;

    // The axes of a new live graph: the fixed ones where the properties give
    // them, else the automatic time axis and a volume axis with room for
    // `previousL` (the previous effort's size), rounded to whole litres. A
    // previous size no lung gives counts as no previous effort.
    void Clear(int16_t timeMax, int16_t volumeMax, double previousL)
    {
        timeAxisMax = timeMax != 0 ? timeMax : automaticTimeAxisMax;
        if (volumeMax != 0)
        {
            volumeAxisMax = volumeMax;
            return;
        }
        if (!IsPlausibleVolume(previousL))
            previousL = 0.0;
        volumeAxisMax = std::floor(std::abs(previousL) + VolumeHeadroomL + 0.5);
        savedVolumeAxisMax = volumeAxisMax;
        volumeOffsetML = int32_t(std::lround(volumeAxisMax * VolumeOffsetMLPerL));
    }

    // Grows the automatic volume axis by whole litres, in one step, until
    // the volume fits; true when it grew. An implausible volume grows nothing.
    bool GrowVolumeAxis(double volume)
    {
        if (!IsPlausibleVolume(volume) || volume <= volumeAxisMax)
            return false;
        volumeAxisMax += std::ceil((volume - volumeAxisMax) / VolumeStepL) * VolumeStepL;
        return true;
    }
    // The whole litres that lift a volume at or below 0 above it; the axis
    // and the offset grow by them. An implausible volume lifts nothing (0).
    double LiftAboveZero(double volume)
    {
        if (!IsPlausibleVolume(volume) || volume > 0.0)
            return 0.0;
        const double lift = std::floor(-volume) + 1.0;
        volumeAxisMax += lift;
        const double offsetML = double(volumeOffsetML) + lift * ShiftML;
        volumeOffsetML = int32_t(std::clamp(offsetML, double(INT32_MIN), double(INT32_MAX)));
        return lift;
    }

    // Volume added to every live volume (L): the start volume when one is
    // set, else the offset of the automatic axis, else 60 % of the fixed one.
    double VolumeOffset(int32_t startVolumeML, int16_t volumeMax) const
    {
        if (startVolumeML != 0)
            return startVolumeML * 0.001;
        if (volumeMax == 0)
            return volumeOffsetML * 0.001;
        return volumeMax * VolumeOffsetShare;
    }
};
