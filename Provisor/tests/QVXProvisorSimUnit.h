#pragma once

#include "QVXVKTR.h"

#include <memory>
#include <string>

// An analyzer whose I/O manager is the simulated one registered under the
// name given, so a step's controller samples what a test generates.
class QVXProvisorSimUnit : public QVXVKTR
{
public:
    QVXProvisorSimUnit(HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index, const std::string& ioManName)
        : QVXVKTR(type, port, index)
    {
        CreateIOMan(ioManName);
    }
    ~QVXProvisorSimUnit() override { DeleteIOMan(); }

    // The hardware manager's maker of such units.
    static auto Maker(std::string ioManName)
    {
        return [ioManName](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int index) {
            return std::unique_ptr<QVXVKTR>(
                std::make_unique<QVXProvisorSimUnit>(type, port, index, ioManName));
        };
    }
};
