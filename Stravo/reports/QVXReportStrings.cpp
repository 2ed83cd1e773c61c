/*
 * Holds the built-in English wording of the report screen, the printed reports and the
 * primary-care interpretation, and looks a text up by its string id. Callers pass an id to
 * QVXReportLoadString, which searches the one constant table here through QVXLoadDefaultText.
 * Nothing is changed at run time, so calls may come in any order.
 */
#include "QVXReportStrings.h"

#include "QVXDefaultTexts.h"

namespace
{
// Blanks at the ends of a text belong to it: "Page " and " of " leave room for what is joined to
// them, and the grade texts end in "= " for the same reason. The "%1" in the missing-folder text
// is a placeholder that PreparePdfOutput replaces with the folder, so a reworded text must keep it
// for the folder to be named. Where a sentence is split over two literals they join without a
// separator, so the blank before the closing quote keeps the words apart.
const QVXDefaultText DEFAULT_TEXTS[] = {
    {IDS_RPT_PAGE, "Page "},
    {IDS_RPT_OF, " of "},
    {IDS_RPT_ACTUAL, "Actual"},
    {IDS_RPT_PRED, "Pred"},
    {IDS_RPT_PCT_PRED, "%Pred"},
    {IDS_RPT_PCT_CHANGE, "%Chng"},
    {IDS_RPT_PRINTING, "\n\rPrinting report ..."},
    {IDS_RPT_SPIROMETRY_HEADING, "---- SPIROMETRY ----"},
    {IDS_RPT_LUNG_VOLUMES, "Lung Volumes"},
    {IDS_RPT_TOBACCO_PRODUCT, "Tobacco Product:"},
    {IDS_RPT_YEARS_SMOKED, "Years Smoked:"},
    {IDS_RPT_PACKS_PER_DAY, "Packs/Day:"},
    {IDS_RPT_YEARS_QUIT, "Years Quit:"},
    {IDS_RPT_COMMENTS, "Comments:"},
    {IDS_RPT_REASON_FOR_TEST, "Reason for Test:"},
    {IDS_RPT_NAME, "Name"},
    {IDS_RPT_ID, "ID"},
    {IDS_RPT_DATE, "Date"},
    {IDS_RPT_GENDER, "Gender"},
    {IDS_RPT_AGE, "Age"},
    {IDS_RPT_HEIGHT, "Height"},
    {IDS_RPT_WEIGHT, "Weight"},
    {IDS_RPT_BSA, "BSA"},
    {IDS_RPT_SUPINE_BP, "Supine BP"},
    {IDS_RPT_STANDING_BP, "Standing BP"},
    {IDS_RPT_TIME, "Time"},
    {IDS_RPT_RACE, "Race"},
    {IDS_RPT_DOCTOR, "Doctor"},
    {IDS_RPT_TECH, "Tech"},
    {IDS_RPT_ROOM, "Room"},
    {IDS_RPT_BMI, "BMI"},
    {IDS_RPT_NO_GX_DATA, "No gas exchange data found."},
    {IDS_RPT_SELECT_PDF_FOLDER, "Select a PDF Output Directory "},
    {IDS_RPT_NO_PRINTER, "No printer is set up. Tick Generate PDF to write the report as a PDF file."},
    {IDS_RPT_PDF_FOLDER_MISSING, "The PDF folder does not exist: %1"},
    {IDS_RPT_PDF_FOLDER_NOT_SET, "No PDF folder is set: choose one with Browse."},
    {IDS_RPT_NO_CALC_SERVER, "The reports cannot be made: the calculation server is not available."},
    {IDS_RPT_BUTTON_SPIROMETRY, "Spirometry"},
    {IDS_RPT_BUTTON_NLHEP, "NLHEP"},
    {IDS_RPT_BUTTON_BROWSE, "Browse"},
    {IDS_RPT_BOX_COMMENTS, "Comments"},
    {IDS_RPT_BOX_GENERATE_PDF, "Generate PDF"},
    {IDS_RPT_GROUP_PULMONARY, "Pulmonary Function"},
    {IDS_PCI_EQUATIONS, "Predicted reference equations from NHANES III."},
    {IDS_PCI_NO_PRE_DATA, "No Pre data found."},
    {IDS_PCI_NO_PRE_GRADE, "No Pre QC grade found."},
    {IDS_PCI_NO_POST_DATA, "No Post data found."},
    {IDS_PCI_NO_POST_GRADE, "No Post QC grade found."},
    {IDS_PCI_PRE_GRADE, "Pre stage QC grade = "},
    {IDS_PCI_POST_GRADE, "Post stage QC grade = "},
    {IDS_PCI_NOT_PERFORMED, "Interpretation not performed."},
    {IDS_PCI_VARIABLES_ERROR, "Error loading FVC variables."},
    {IDS_PCI_NO_PRE_VALUES, "No FEV1 or FEV6 data for Pre stage."},
    {IDS_PCI_NORMAL_NOT_COMPARABLE, "The FEV1 and FEV6 results are normal but should not be used for "
                                    "comparisons with previous or subsequent tests."},
    {IDS_PCI_BRONCHODILATOR_RESPONSE, "The patient showed a significant bronchodilator response."},
    {IDS_PCI_OBSTRUCTION, "The FEV1/FEV6 is reduced, indicating airway obstruction."},
    {IDS_PCI_LOW_VITAL_CAPACITY,
     "The patient has a low vital capacity, perhaps due to restriction of lung volumes."},
    {IDS_PCI_PHYSIOLOGICAL_VARIANT, "The FEV1 may be a physiological variant."},
    {IDS_PCI_MILD, "The FEV1 indicates that the obstruction is mild."},
    {IDS_PCI_MODERATE, "The FEV1 indicates that the obstruction is moderate."},
    {IDS_PCI_MODERATELY_SEVERE, "The FEV1 indicates that the obstruction is moderately severe."},
    {IDS_PCI_SEVERE, "The FEV1 indicates that the obstruction is severe."},
    {IDS_PCI_VERY_SEVERE, "The FEV1 indicates that the obstruction is very severe."},
};
} // namespace

// Takes just an id and returns a std::string, so it can be handed as it stands to BuildControls,
// which asks it for the captions of the controls listed by id.
std::string QVXReportLoadString(int id)
{
    return QVXLoadDefaultText(id, DEFAULT_TEXTS);
}
