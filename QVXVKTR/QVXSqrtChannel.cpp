/*
 * Defines just the defaulted destructor; threshold and phase difference are inline accessors.
 */
#include "QVXSqrtChannel.h"

QVXSqrtChannel::~QVXSqrtChannel() = default;
