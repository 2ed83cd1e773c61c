#pragma once

#include "CStravoApp.h"
#include "QVXFakeInstrument.h"
#include "QVXStravoScreens.h"

#include "QVXCapturedMessages.h"
#include "QVXDataStore.h"
#include "QVXStravoRegistry.h"
#include "QVXTestFolder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The set-up screens' tests: a started application on its own fresh
// settings and database, with a simulated instrument.
class QVXPredSetupFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        static std::atomic<int> counter{0};
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        options.instanceName = "StravoPredSetupTest-" + std::to_string(QCoreApplication::applicationPid()) +
                               "-" + std::to_string(++counter);
        m_app = std::make_unique<CStravoApp>(options);
        ASSERT_TRUE(m_app->Startup());
        // Each test defines the variables it lists and the authors it
        // chooses; the first start's own would stand in their place.
        for (const char* table : {"ParamsDef", "PredSelectedAuthors", "PredVariable", "PredAuthor"})
            ASSERT_TRUE(DataStore().GetPatientDatabase()->Execute(std::string("DELETE FROM ") + table))
                << table;
        m_startupBoxes = m_messages.BoxTexts().size();
    }

    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
    }

    QVXDataStore& DataStore() { return m_app->GetDataStore(); }
    QVXStravoRegistry& Settings() { return m_app->GetSettings(); }
    // The message boxes shown since the application started.
    std::vector<std::string> ScreenBoxes() const
    {
        const std::vector<std::string> boxes = m_messages.BoxTexts();
        return std::vector<std::string>(boxes.begin() + std::ptrdiff_t(m_startupBoxes), boxes.end());
    }

    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
    std::unique_ptr<CStravoApp> m_app;
    size_t m_startupBoxes = 0;
};
