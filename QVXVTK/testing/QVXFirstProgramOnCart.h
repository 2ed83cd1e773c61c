#pragma once

#include "QVXDKTRIOMan.h"
#include "QVXHwSetupSettings.h"
#include "QVXTestFolder.h"
#include "QVXWaitFor.h"

#include <string>

// A first program on the cart: an analyzer manager streaming from the
// simulated line, for the tests of a second program started beside it.
class QVXFirstProgramOnCart
{
public:
    QVXFirstProgramOnCart(int type, const std::string& analyzerPath)
        : m_manager(0, type, 3, &Prepared(m_setup))
    {
        m_manager.SetDevicePath(analyzerPath);
        m_manager.SetConfigurationFolder(m_folder.Path());
    }
    ~QVXFirstProgramOnCart() { m_manager.StopSampling(); }
    QVXFirstProgramOnCart(const QVXFirstProgramOnCart&) = delete;
    QVXFirstProgramOnCart& operator=(const QVXFirstProgramOnCart&) = delete;

    // Opens the line and streams the flow at 100 Hz.
    bool Start()
    {
        if (!m_manager.Open())
            return false;
        m_manager.SetInputActive(0, true, true);
        m_manager.SetSampleFrequency(100);
        return m_manager.StartSampling();
    }

    // True when frames still come to it: those received so far are taken,
    // and a new one arrives within the limit.
    bool FramesCome(int limitMs = 60000)
    {
        while (m_manager.HasPendingData())
            m_manager.DataAcknowledged();
        return QVXWaitFor([this] { return m_manager.GetPendingCount() > 0; }, limitMs);
    }

    bool IsSampling() { return m_manager.IsSampling(); }

private:
    static QVXHwSetupSettings& Prepared(QVXHwSetupSettings& setup)
    {
        setup.AddEntries();
        return setup;
    }

    QVXTestFolder m_folder;
    QVXHwSetupSettings m_setup;
    QVXDKTRIOMan m_manager;
};
