#pragma once

#include <array>
#include <vector>

// A direct-form recursive (IIR) filter with the caller's coefficients, run
// sample by sample on one analog input. For its first samples it answers a
// running mean instead, so that the filter's transient does not show.
class QVXBWFilter
{
public:
    // The analyzer's 4th-order low-pass inputs, about 0.7 of the amplitude
    // at 15 Hz: a (feedback) and b (feed-forward), rounded as the
    // instrument has always used them.
    static constexpr std::array<double, 5> LowPass100HzA{1.0, -1.5704, 1.2756, -0.4844, 0.0762};
    static constexpr std::array<double, 5> LowPass100HzB{0.0186, 0.0743, 0.1114, 0.0743, 0.0186};
    static constexpr std::array<double, 5> LowPass200HzA{1.0, -2.7737, 3.019, -1.5048, 0.2879};
    static constexpr std::array<double, 5> LowPass200HzB{0.0018, 0.0071, 0.0107, 0.0071, 0.0018};

    QVXBWFilter() = default;
    virtual ~QVXBWFilter() = default;

    // Arrays of different sizes are reported and change nothing; otherwise
    // the order is one less than their size, the histories are resized and
    // the start-up begins again.
    void SetCoefficients(const std::vector<double>& a, const std::vector<double>& b);
    // Restarts the start-up rule; the histories stay.
    void Reset();
    double Filter(double x);

    int GetOrder() const { return m_order; }

private:
    // The first 2N outputs are the running mean of the inputs scaled by the
    // low-pass's DC gain, then up to 5N the running mean of the outputs.
    static constexpr double StartupInputGain = 1.0035;

    int m_sampleCount = 0;
    int m_order = 0;
    double m_startupSum = 0.0;
    std::vector<double> m_xHistory;
    std::vector<double> m_yHistory;
    std::vector<double> m_a;
    std::vector<double> m_b;
};
