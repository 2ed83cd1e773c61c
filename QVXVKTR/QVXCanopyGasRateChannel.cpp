/*
 * Holds the out-of-line destructor; the accessors are inline in the header.
 */
#include "QVXCanopyGasRateChannel.h"

QVXCanopyGasRateChannel::~QVXCanopyGasRateChannel() = default;
