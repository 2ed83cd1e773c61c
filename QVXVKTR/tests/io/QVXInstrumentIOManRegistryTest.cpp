#include "QVXDavisPerceptionIOMan.h"
#include "QVXIOManFactory.h"
#include "QVXLodeBikeIOMan.h"
#include "QVXNoninSPO2IOMan.h"
#include "QVXTangoBPIOMan.h"
#include "QVXTrackMasterIOMan.h"

#include <gtest/gtest.h>

// The outside instruments' devices find their managers by name, as the
// analyzers' do: without them a bike, treadmill, blood-pressure monitor,
// pulse oximeter or weather station could not be attached.
TEST(QVXInstrumentIOManRegistry, EachInstrumentManagerIsMadeByItsName)
{
    const struct
    {
        const char* name;
        std::function<bool(const QVXIOMan*)> isIt;
    } cases[] = {
        {"QVXLodeBikeIOMan",
         [](const QVXIOMan* m) { return dynamic_cast<const QVXLodeBikeIOMan*>(m) != nullptr; }},
        {"QVXTrackMasterIOMan",
         [](const QVXIOMan* m) { return dynamic_cast<const QVXTrackMasterIOMan*>(m) != nullptr; }},
        {"QVXTangoBPIOMan",
         [](const QVXIOMan* m) { return dynamic_cast<const QVXTangoBPIOMan*>(m) != nullptr; }},
        {"QVXNoninSPO2IOMan",
         [](const QVXIOMan* m) { return dynamic_cast<const QVXNoninSPO2IOMan*>(m) != nullptr; }},
        {"QVXDavisPerceptionIOMan",
         [](const QVXIOMan* m) { return dynamic_cast<const QVXDavisPerceptionIOMan*>(m) != nullptr; }},
    };
    for (const auto& test : cases)
    {
        std::unique_ptr<QVXIOMan> made = QVXCreateIOMan(test.name, 1, 47, 5, nullptr);
        ASSERT_NE(made, nullptr) << test.name;
        EXPECT_TRUE(test.isIt(made.get())) << test.name;
        EXPECT_EQ(made->GetComPort(), 5) << test.name;
    }
}
