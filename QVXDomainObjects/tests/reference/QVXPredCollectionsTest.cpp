#include "QVXGXPredAuthorsCollection.h"
#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredVariablesCollection.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXPredVariablesCollection.h"
#include "QVXRaceCorrectionsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(QVXPredCollections, BadIndexesNameTheirItems)
{
    struct Case
    {
        std::shared_ptr<QVXCollection> collection;
        const char* itemMessage;
        const char* currentMessage;
    };
    const Case cases[] = {
        {std::make_shared<QVXPredAuthorsCollection>(), "Invalid pred authors index: 0.",
         "Invalid current pred authors index: -1."},
        {std::make_shared<QVXPredVariablesCollection>(), "Invalid pred variable index: 0.",
         "Invalid current pred variable index: -1."},
        {std::make_shared<QVXPredSelectedAuthorsCollection>(), "Invalid pred selected author index: 0.",
         "Invalid current pred selected author index: -1."},
        {std::make_shared<QVXRaceCorrectionsCollection>(), "Invalid race correction index: 0.",
         "Invalid current race correction index: -1."},
        {std::make_shared<QVXGXPredVariablesCollection>(), "Invalid GX Variables index: 0.",
         "Invalid current GX Variable index: -1."},
        {std::make_shared<QVXGXPredAuthorsCollection>(), "Invalid GX Pred Authors index: 0.",
         "Invalid current GX Pred Authors index: -1."},
        {std::make_shared<QVXGXPredSelectedAuthorsCollection>(), "Invalid GX Pred Selected Authors index: 0.",
         "Invalid current GX Pred Selected Authors index: -1."},
    };
    for (const Case& c : cases)
    {
        QVXCapturedReports reports;
        EXPECT_EQ(c.collection->GetItem(0), nullptr);
        EXPECT_EQ(c.collection->GetCurrentItem(), nullptr);
        EXPECT_EQ(reports.Messages(), (std::vector<std::string>{c.itemMessage, c.currentMessage}));
    }
}
