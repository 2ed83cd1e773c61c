/*
 * Defines just the defaulted destructor; the channel links are inline accessors.
 */
#include "QVXVDanChan.h"

QVXVDanChan::~QVXVDanChan() = default;
