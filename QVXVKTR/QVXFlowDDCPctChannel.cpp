/*
 * Holds the out-of-line destructor; the accessors are inline in the header.
 */
#include "QVXFlowDDCPctChannel.h"

QVXFlowDDCPctChannel::~QVXFlowDDCPctChannel() = default;
