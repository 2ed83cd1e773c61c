/*
 * Checks a site record that owns a list of workstations: clearing and copying must include that
 * list along with the texts and the key. The modified state of a site combines its own flag with
 * those of its workstations, while validation looks at the site's name and leaves the workstations
 * out. FilledSite supplies the populated record that the first three tests start from.
 */
#include "QVXSite.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Gives every text a distinct value, so that two mixed-up members would differ, and adds one
// workstation.
QVXSite FilledSite()
{
    QVXSite site;
    site.SetSiteName("North");
    site.SetSiteDivision("Pulmonary");
    site.SetSiteAddress("1 Main St");
    site.SetSiteCity("Springfield");
    site.SetSiteState("IL");
    site.SetSiteZipCode("62701");
    site.SetSiteCountry("USA");
    site.SetSiteTelephone1("555-0100");
    site.SetSiteTelephone2("555-0101");
    site.SetSiteFax("555-0102");
    site.SetSiteEMail("lab@example.org");
    site.SetCCOWUserSuffix("u");
    site.SetCCOWPatientSuffix("p");
    site.SetCCOWEncounterSuffix("e");
    site.GetKey().SetKey("{site}");
    QVXWorkstation workstation;
    workstation.SetName("CART-01");
    site.GetWorkstations().Append(workstation);
    return site;
}
} // namespace

TEST(QVXSite, ClearEmptiesTextsKeyAndWorkstations)
{
    QVXSite site = FilledSite();
    site.SetExists(true);
    site.Clear();
    // Compares the cleared site with a new one, so that both must hold the same defaults. The
    // braces copy both sites, so the checks also run on copies.
    for (const QVXSite& cleared : {site, QVXSite()})
    {
        for (const std::string& text :
             {cleared.GetSiteName(), cleared.GetSiteDivision(), cleared.GetSiteAddress(),
              cleared.GetSiteCity(), cleared.GetSiteState(), cleared.GetSiteZipCode(),
              cleared.GetSiteCountry(), cleared.GetSiteTelephone1(), cleared.GetSiteTelephone2(),
              cleared.GetSiteFax(), cleared.GetSiteEMail(), cleared.GetCCOWUserSuffix(),
              cleared.GetCCOWPatientSuffix(), cleared.GetCCOWEncounterSuffix()})
            EXPECT_EQ(text, "");
        EXPECT_EQ(cleared.GetKey(), QVXStoreKey());
        EXPECT_EQ(cleared.GetWorkstations().GetCount(), 0);
        EXPECT_FALSE(cleared.IsModified());
        EXPECT_FALSE(cleared.Exists());
    }
}

TEST(QVXSite, CopiesCarryTextsKeyAndWorkstations)
{
    const QVXSite source = FilledSite();
    QVXSite assigned;
    assigned = source;
    for (const QVXSite& copy : {QVXSite(source), assigned})
    {
        EXPECT_EQ(copy.GetSiteName(), "North");
        EXPECT_EQ(copy.GetSiteEMail(), "lab@example.org");
        EXPECT_EQ(copy.GetCCOWEncounterSuffix(), "e");
        // FilledSite sets the key as "{site}"; it reads back in upper case.
        EXPECT_EQ(copy.GetKey().GetKey(), "{SITE}");
        // Stops the test if the list is empty, because the next line dereferences item 0.
        ASSERT_EQ(copy.GetWorkstations().GetCount(), 1);
        EXPECT_EQ(copy.GetWorkstations().GetItemAs(0)->GetName(), "CART-01");
    }
}

TEST(QVXSite, ModifiedWhenItOrAWorkstationChanged)
{
    QVXSite site = FilledSite();
    site.SetModified(false);
    // The site and its list are reset separately, since a flag left in either could make the site
    // read as modified.
    site.GetWorkstations().SetModified(false);
    EXPECT_FALSE(site.IsModified());

    // The site's own flag stays false here, so the true answer comes from the workstation alone
    // and goes away again once that flag is reset.
    site.GetWorkstations().GetItemAs(0)->SetModified(true);
    EXPECT_TRUE(site.IsModified());
    site.GetWorkstations().GetItemAs(0)->SetModified(false);
    EXPECT_FALSE(site.IsModified());

    site.SetModified(true);
    EXPECT_TRUE(site.IsModified());
}

TEST(QVXSite, NeedsOnlyAName)
{
    QVXSite site;
    QVXValidationError error;
    EXPECT_FALSE(site.Validate(error));
    EXPECT_EQ(error.errorCode, QVXSite::NameMissing);

    // Its workstations are validated as a list of their own.
    site.SetSiteName("North");
    // This workstation has no name, yet the site passes.
    site.GetWorkstations().Append(QVXWorkstation());
    error.Clear();
    EXPECT_TRUE(site.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}
