/*
 * Accepts a target aspect ratio only if it equals one of the 19 montage ratios exactly, without
 * rounding: 0.33f is kept, while 0.34f gives the fallback.
 */
#include "QVXFVCProperties.h"

#include <array>

namespace
{
// The montage's target aspect ratios (width : height).
constexpr std::array<float, 19> TARGET_RATIOS = {0.2f,  0.25f, 0.33f, 0.4f,  0.5f,  0.6f, 0.67f,
                                                 0.75f, 0.8f,  1.0f,  1.25f, 1.33f, 1.5f, 1.67f,
                                                 2.0f,  2.5f,  3.0f,  4.0f,  5.0f};
} // namespace

float QVXFVCProperties::SanitizeTargetAspectRatio(float value, float fallback)
{
    for (float ratio : TARGET_RATIOS)
        if (value == ratio)
            return value;
    return fallback;
}
