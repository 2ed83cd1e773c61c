#pragma once

// Settings of the gas-exchange control module.
class QVXLumaplotGXRegistry
{
public:
    QVXLumaplotGXRegistry();
};
