/*
 * Holds the out-of-line destructor; the accessors are inline in the header.
 */
#include "QVXFlowVoltsChannel.h"

QVXFlowVoltsChannel::~QVXFlowVoltsChannel() = default;
