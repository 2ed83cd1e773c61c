/*
 * Checks that the area and background colour wells offer exactly 8 and 3 colours in a fixed order;
 * with red in the low byte, 0x8080FF is a light red and 0xFFFF00 is cyan.
 */
#include "QVXLumaplotGXApp.h"

#include <gtest/gtest.h>

TEST(QVXLumaplotGXAppTest, ColourWellsHoldTheirColoursInOrder)
{
    // Colours are 0x00BBGGRR.
    const QVXColorWellTable& area = QVXLumaplotGXApp::AreaColorPopupWell();
    EXPECT_EQ(area.columns * area.rows, 8);
    EXPECT_EQ(area.colours, (std::vector<QVXColorRef>{0x8080FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                                      0xFF8080, 0xFF80FF, 0xFFFFFF}));
    const QVXColorWellTable& background = QVXLumaplotGXApp::BackgroundColorPopupWell();
    EXPECT_EQ(background.columns * background.rows, 3);
    EXPECT_EQ(background.colours, (std::vector<QVXColorRef>{0xFFFFFF, 0xC0C0C0, 0x808080}));
}
