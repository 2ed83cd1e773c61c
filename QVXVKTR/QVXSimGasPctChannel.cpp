/*
 * Defines just the defaulted destructor; the accessors are inline in the class.
 */
#include "QVXSimGasPctChannel.h"

QVXSimGasPctChannel::~QVXSimGasPctChannel() = default;
