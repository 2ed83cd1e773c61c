/*
 * Hands out the board driver chosen at build time, or null where none is built in.
 */
#include "QVXDriverLinx.h"

#ifdef QVX_HAVE_COMEDI
#include "QVXComediDriverLinx.h"
#endif

QVXDriverLinx::~QVXDriverLinx() = default;

std::unique_ptr<QVXDriverLinx> QVXMakeDriverLinx()
{
#ifdef QVX_HAVE_COMEDI
    return std::make_unique<QVXComediDriverLinx>();
#else
    return nullptr;
#endif
}
