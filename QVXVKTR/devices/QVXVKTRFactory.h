#pragma once

#include "QVXVKTR.h"

#include <memory>

// The device class of each hardware type: the instrument classes by their
// types, the main analyzer for every other type from 1 to 65, none for the
// types without a device (null).
std::unique_ptr<QVXVKTR> QVXCreateVKTR(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int deviceIndex);
