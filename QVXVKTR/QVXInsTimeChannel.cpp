#include "QVXInsTimeChannel.h"

QVXInsTimeChannel::~QVXInsTimeChannel() = default;
