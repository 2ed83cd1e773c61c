/*
 * Supplies the wording of the pulmonary-function screens by numeric id. One constant table pairs
 * each id with its English text, and the only public function hands that table and the requested
 * id to the shared default-text lookup. Callers therefore hold ids alone, and wording is changed
 * here without touching them.
 */
#include "QVXPFStrings.h"

#include "QVXDefaultTexts.h"

namespace
{
// Some entries are more than plain sentences. The longest-effort texts carry printf-style
// placeholders, so an edit must keep their number, type and order: %d for the seconds, then %s for
// the reason. The invalid-reason texts start in lower case and end with a full stop because they
// read on after a colon: with 20 seconds and the no-volume-change reason, the message ends
// "Invalid Effort: no breath changed the volume." The mode labels "%P" and "%P/C" contain a bare
// percent sign, so they are display text and must not be used as format strings. Several prompts
// end in a newline that belongs to the text.
const QVXDefaultText DEFAULT_TEXTS[] = {
    {IDS_PF_PRESS_STOP, "Press Stop button to STOP test.\n"},
    {IDS_PF_PRESS_START, "Press Start button to START test.\n"},
    {IDS_PF_EARLIER_STAGE, "You cannot return to an earlier stage."},
    {IDS_PF_STOP_CONTROLLER_FAILED, "Failed to stop the test controller!"},
    {IDS_PF_COUNTING_DOWN, "Counting down to start of test."},
    {IDS_PF_ALREADY_PLOTTED, "This effort is already plotted on the graph."},
    {IDS_PF_GRAPH_DATA_MISSING, "The graph data for this effort is missing or corrupt."},
    {IDS_PF_BLANK, " "},
    {IDS_PF_MODE_PERCENT_PREDICTED, "%P"},
    {IDS_PF_MODE_PREDICTED_CHANGE, "%P/C"},
    {IDS_PF_MODE_ABSOLUTE, "ABS"},
    {IDS_PF_TIMED_OUT, "Communication Error:  Timed Out"},
    {IDS_PF_COMMUNICATION_ERROR, "Communication Error"},
    {IDS_PF_INVALID_EFFORT, "Invalid Effort"},
    {IDS_PF_ZEROING_FLOW, "Zeroing flowmeter ..."},
    {IDS_PF_FLOW_OFFSET_OUT_OF_RANGE, "Flow offset is out of range."},
    {IDS_PF_PRED, "Pred"},
    {IDS_PF_ATS_REJECTED_BY_USER, "rejected by user"},
    {IDS_PF_ATS_BACK_EXTRAP, "Back Extrap"},
    {IDS_PF_ATS_COUGH, "Cough"},
    {IDS_PF_ATS_ABRUPT_END, "Abrupt End"},
    {IDS_PF_ATS_END_OF_TEST, "end of test criteria"},
    {IDS_PF_ATS_FVC_VARIATION, "FVC Variation"},
    {IDS_PF_ATS_FEV1_VARIATION, "FEV1 variation"},
    {IDS_PF_ATS_DONT_HESITATE, "don't hesitate"},
    {IDS_PF_ATS_BLOW_OUT_LONGER, "blow out longer"},
    {IDS_PF_BLAST_OUT_HARDER, "blast out harder"},
    {IDS_PF_DEEPER_BREATH, "deeper breath"},
    {IDS_PF_GOOD_TEST_SESSION, "good test session"},
    {IDS_PF_REPEATABILITY_MET, "Repeatability Criteria Met."},
    {IDS_PF_MVV_RATIO_LOW, "MVV12/MVV6 Below 0.8"},
    {IDS_PF_MVV_TIME_SHORT, "Maneuver Time Below 6 Seconds"},
    {IDS_PF_FVC_REPORT_FAILED, "The peak-flow report could not be written."},
    {IDS_PF_TIDAL_BREATHING, "Perform normal tidal breathing...\n"},
    {IDS_PF_PERFORM_SVC, "Perform an SVC - Inspire and expire fully.\n"},
    {IDS_PF_PREPARING, "Preparing to test.  Please wait ..."},
    {IDS_PF_TANK_FAILED, "Failed to pressurize tank!"},
    {IDS_PF_WAIT_END_EXPIRATION, "Waiting for end of expiration to close shutter."},
    {IDS_PF_PRESS_START_CLOSE_SHUTTER, "Press Start button to close the shutter."},
    {IDS_PF_PRESS_START_PANT, "Press Start button then start panting."},
    {IDS_PF_INHALE_SLOWLY, "Inhale slowly."},
    {IDS_PF_NO_STRAP_SIGNAL, "No Strap Signal Detected"},
    {IDS_PF_LONGEST_EFFORT, "The effort was stopped at %d seconds, the longest time an effort can be stored. "
                            "It has been filed."},
    {IDS_PF_LONGEST_EFFORT_INVALID, "The effort was stopped at %d seconds, the longest time an effort can be "
                                    "stored. Invalid Effort: %s"},
    {IDS_PF_INVALID_REASON_UNKNOWN, "it does not meet the test's criteria."},
    {IDS_PF_INVALID_FVC_FEW_BREATHS, "fewer than two breaths were recorded."},
    {IDS_PF_INVALID_FVC_LITTLE_BREATHING, "fewer than five breaths were recorded."},
    {IDS_PF_INVALID_FVC_NO_VOLUME_CHANGE, "no breath changed the volume."},
    {IDS_PF_INVALID_FVC_NO_PAIR, "no inspiration was followed by an expiration."},
    {IDS_PF_INVALID_FVC_FEW_BEFORE_EXPIRATION, "fewer than two breaths came before the forced expiration."},
    {IDS_PF_INVALID_FVC_TOO_SMALL, "the forced breaths moved 0.25 L or less."},
    {IDS_PF_INVALID_SVC_FEW_BREATHS, "fewer than four breaths were recorded."},
    {IDS_PF_INVALID_MVV_FEW_BREATHS, "fewer than five breaths were recorded."},
    {IDS_PF_STOP_EFFORT_AND_LEAVE, "An effort is running. Stop it and leave this screen?"},
    {IDS_PF_CANCEL_EFFORT, "An effort is running. Cancel it?"},
};
} // namespace

// Returns the text unformatted: placeholders are still in it, and the caller fills them in. An id
// without a row in the table is not checked here; the shared lookup decides what comes back for
// it.
std::string QVXPFLoadString(int id)
{
    return QVXLoadDefaultText(id, DEFAULT_TEXTS);
}
