#pragma once

#include "QVXIOMan.h"

#include <functional>
#include <memory>
#include <string>

// Devices create their I/O manager by class name through this table, so the
// managers of each instrument family (and simulated ones in tests) plug in
// without the devices knowing them. A name without a registered maker gives
// no manager.
using QVXIOManMaker = std::function<std::unique_ptr<QVXIOMan>(int deviceIndex, int hwType, int comPort,
                                                              QVXHwSetupSettings* setup)>;

// An empty maker removes the name; returns the maker it replaced.
QVXIOManMaker QVXRegisterIOMan(const std::string& className, QVXIOManMaker maker);
std::unique_ptr<QVXIOMan> QVXCreateIOMan(const std::string& className, int deviceIndex, int hwType,
                                         int comPort, QVXHwSetupSettings* setup);
