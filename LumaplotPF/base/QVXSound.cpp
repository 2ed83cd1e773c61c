/*
 * Creates the sound object whose Play does nothing, behind the shared interface.
 */
#include "QVXSound.h"

std::shared_ptr<QVXSound> QVXMakeSilentSound()
{
    return std::make_shared<QVXSilentSound>();
}
