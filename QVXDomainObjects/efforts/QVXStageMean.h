#pragma once

// The mean of the values a best-of effort takes over a stage: 0.0 means
// "not measured", so it neither adds nor counts.
struct QVXStageMean
{
    double sum = 0.0;
    int count = 0;

    void Add(double value)
    {
        if (value == 0.0)
            return;
        sum += value;
        ++count;
    }
    double Mean() const { return count == 0 ? 0.0 : sum / count; }
};
