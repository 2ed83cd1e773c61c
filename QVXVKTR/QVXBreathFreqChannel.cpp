#include "QVXBreathFreqChannel.h"

QVXBreathFreqChannel::~QVXBreathFreqChannel() = default;
