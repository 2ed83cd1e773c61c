#pragma once

// The chart properties the graph controls set and read by number, and the
// operation of the chart layer each one drives. Every number is kept and
// read back unchanged; a number not listed here, or listed as "no effect",
// changes nothing in the picture.
//
// Values: numbers as int or double, texts as QString, text lists as
// QStringList, data objects as QVXChartDataPtr, style lists as
// QVXChartStyleList, value labels as a QVariantList of {value, text} pairs.
enum QVXChartProperty : int
{
    // Chart as a whole.
    QVX_CHART_LegendShow = 257,  // 1 shows the legend of the labelled sets
    QVX_CHART_Y2Show = 260,      // 1 shows the right Y axis
    QVX_CHART_Inverted = 261,    // 1 swaps the axes: X runs upwards, Y across
    QVX_CHART_XMarkerShow = 263, // 1 draws the vertical marker line at QVX_CHART_XMarker
    QVX_CHART_YMarkerShow = 264, // 1 draws the horizontal marker line at QVX_CHART_YMarker
    QVX_CHART_XReversed = 269,   // 1 runs the X axis from right to left
    QVX_CHART_YReversed = 270,   // 1 runs the Y axis from top to bottom
    QVX_CHART_Repaint = 273,     // 0 holds repaints during a batch, 1 repaints
    QVX_CHART_Background = 512,  // colour (0x00BBGGRR)
    QVX_CHART_Foreground = 513,  // colour of axes, labels and frame
    QVX_CHART_HeaderColour = 517,
    QVX_CHART_FooterColour = 519,
    QVX_CHART_Data = 768,  // data object on the left Y axis
    QVX_CHART_Data2 = 769, // data object on the right Y axis
    QVX_CHART_GridColour = 1025,
    QVX_CHART_DefaultStyle2 = 1026, // QVXChartStyle for sets without a style
    QVX_CHART_DefaultStyle = 1027,
    QVX_CHART_DataStyles = 1280, // QVXChartStyleList, one per set of the data
    QVX_CHART_DataStyles2 = 1281,
    QVX_CHART_ChartAreaWidth = 1536, // plot and axes area inside the chart
    QVX_CHART_ChartAreaHeight = 1537,
    QVX_CHART_Width = 1549, // the chart's own size in pixels; drawing scales it to the target
    QVX_CHART_Height = 1550,
    QVX_CHART_XLabelSpacing = 1798, // 0: automatic
    QVX_CHART_YLabelSpacing = 1799,
    QVX_CHART_Y2LabelSpacing = 1800,
    QVX_CHART_YAxisMaxHint = 1796, // no effect: controls pass the Y maximum they also set as YMax
    QVX_CHART_XOrigin = 1804,      // X value where the Y axis is drawn across (unset: left edge)
    QVX_CHART_YOrigin = 1805,      // Y value where the X axis is drawn across, e.g. 0 puts the
                                   // volume axis at zero flow (unset: bottom edge)
    QVX_CHART_XMarker = 1807,
    QVX_CHART_YMarker = 1808,
    QVX_CHART_XGridSpacing = 1809, // 0: no grid lines
    QVX_CHART_YGridSpacing = 1810,
    QVX_CHART_XMax = 1811,
    QVX_CHART_YMax = 1812,
    QVX_CHART_Y2Max = 1813,
    QVX_CHART_XMin = 1814,
    QVX_CHART_YMin = 1815,
    QVX_CHART_Y2Min = 1816,
    QVX_CHART_Font = 2048,       // "face,points" for axes and labels
    QVX_CHART_HeaderFont = 2049, // "face,points" for the header
    QVX_CHART_FooterFont = 2050,
    QVX_CHART_LegendFont = 2051, // no effect: the legend uses QVX_CHART_Font
    QVX_CHART_XPrecision =
        2304, // at least this many decimals in the X labels (more when the step needs them)
    QVX_CHART_YPrecision = 2305,
    QVX_CHART_Y2Precision = 2306,
    QVX_CHART_ChartAreaX = 2816,
    QVX_CHART_ChartAreaY = 2817,
    QVX_CHART_MarginBottom = 2824, // plot margins in pixels; -1 or unset: automatic
    QVX_CHART_MarginLeft = 2825,
    QVX_CHART_MarginRight = 2826,
    QVX_CHART_MarginTop = 2827,
    QVX_CHART_XTitle = 3072,
    QVX_CHART_YTitle = 3073,
    QVX_CHART_Y2Title = 3074,
    QVX_CHART_HeaderStrings = 3332, // QStringList, one entry per line
    QVX_CHART_FooterStrings = 3333,
    QVX_CHART_XMinorTicks = 3586, // 1 minor ticks between the X labels, 0 none (unset: on log axes only)
    QVX_CHART_YMinorTicks = 3587,
    QVX_CHART_Y2MinorTicks = 3588,
    QVX_CHART_XGridShow = 3614, // grid lines at the X labels when no spacing is set
    QVX_CHART_YGridShow = 3615,
    QVX_CHART_XAxisShow = 3619,    // 0 hides the X axis line, ticks and labels (its title stays)
    QVX_CHART_YAxisShow = 3620,    // 0 hides the Y axis
    QVX_CHART_Y2AxisShow = 3621,   // 0 hides the right Y axis even when QVX_CHART_Y2Show is 1
    QVX_CHART_FrameShow = 3622,    // 1 draws a frame round the plot (axes crossing inside keep it)
    QVX_CHART_XValueLabels = 3840, // {value, text} pairs shown with annotation method 2
    QVX_CHART_XAnnotation = 17152, // 0 values, 2 value labels, 3 point labels
    QVX_CHART_YAnnotation = 17153,
    QVX_CHART_LegendOrientation = 16640,   // no effect: the legend is one column
    QVX_CHART_LegendAnchor = 16896,        // no effect: the legend stands right of the plot, at its top
    QVX_CHART_LegendBorder = 17667,        // no effect: the legend always has a thin frame
    QVX_CHART_AnnotationPlacement = 17668, // no effect: labels sit beside their axes
    QVX_CHART_Y2Data = 17920,              // no effect: the second data always uses the right Y axis
    QVX_CHART_LegendPlacement = 19201,     // no effect: see QVX_CHART_LegendAnchor
    QVX_CHART_CursorMode = 20992,          // no effect: cursors are the controls' marker lines
    QVX_CHART_YTitleRotation = 20225,      // 0 none, 2 counter-clockwise, 3 clockwise
    QVX_CHART_Y2TitleRotation = 20226,
    QVX_CHART_Type = 20736, // QVXChart::ChartType of the first data
    QVX_CHART_Type2 = 20737,

    // This layer's own settings (no control sets them by number).
    QVX_CHART_DataAspect = 30001, // horizontal data units per vertical unit of equal length
                                  // (0.5: 1 L across per 2 L/s up); 0 or unset: free
    QVX_CHART_DataMargin = 30002, // chart pixels between the frame and the data ranges (default 4)
    QVX_CHART_XLabelEnds = 30003, // 1 (default) labels a range end off the label step too, 0 not
    QVX_CHART_YLabelEnds = 30004,
    QVX_CHART_Y2LabelEnds = 30005,
    QVX_CHART_XLabelAngle = 30006, // 90: the X labels read upwards, ending at their tick; 0 (default) across
    QVX_CHART_XPowerOfTenLabels = 30007, // 1: a logarithmic X axis labels the powers of ten in its range
    QVX_CHART_XLogarithmic = 30008,      // 1: the X axis is logarithmic
    QVX_CHART_Y2GridSpacing = 30009,     // grid lines at the right Y axis's values; 0 or unset: none
    QVX_CHART_XLabelsApart = 30010,      // 1 or unset: labels that would overlap are thinned
    QVX_CHART_YLabelsApart = 30011,      // evenly (0: every label is drawn)
    QVX_CHART_Y2LabelsApart = 30012,
};

// Properties of a text area.
enum QVXChartTextProperty : int
{
    QVX_TEXT_Border = 282,         // 0 none, other values a frame
    QVX_TEXT_Shown = 283,          // 1 shown, 0 hidden
    QVX_TEXT_PictureShown = 286,   // 1 draws the picture file instead of the text
    QVX_TEXT_Background = 524,     // colour; unset: transparent
    QVX_TEXT_Foreground = 525,     // text colour
    QVX_TEXT_X = 1821,             // place on the X axis (data units) or in pixels
    QVX_TEXT_Y = 1822,             // place on the Y axis (data units) or in pixels
    QVX_TEXT_Font = 2052,          // QFont or "face,points"
    QVX_TEXT_AttachSet = 2315,     // with attach method 2: the set ...
    QVX_TEXT_AttachPoint = 2316,   // ... and the point the text sits at
    QVX_TEXT_Offset = 2317,        // pixels between the place and the text
    QVX_TEXT_PictureWidth = 2830,  // no effect: a picture is drawn at its size, shrunk to the plot
    QVX_TEXT_PictureHeight = 2831, // no effect, as QVX_TEXT_PictureWidth
    QVX_TEXT_Strings = 3334,       // QStringList, one entry per line
    QVX_TEXT_PictureFile = 4102,   // image file drawn when the picture is shown
    QVX_TEXT_Adjust = 16386,       // 0 left, 1 centre, 2 right (line alignment)
    QVX_TEXT_Anchor = 16897,       // where the text lies from its place (QVXChartTextArea::Anchor)
    QVX_TEXT_DataGroup = 17922,    // 1 first data (left Y axis), 2 second data
    QVX_TEXT_Rotation = 20230,     // 1 none, 2 counter-clockwise, 3 clockwise
    QVX_TEXT_AttachMethod = 21248, // 0 pixels, 1 values, 2 a data point, 5 plot area, 6 lower left corner
    QVX_TEXT_KeptInside = 30101,   // 1: moved inside the chart where it would reach past an edge
    QVX_TEXT_OverFrame = 30102,    // 1: stands over the frame's top, under the header, which leaves it room
};
