/*
 * Holds the out-of-line destructor; the accessors are inline in the header.
 */
#include "QVXFlowChannel.h"

QVXFlowChannel::~QVXFlowChannel() = default;
