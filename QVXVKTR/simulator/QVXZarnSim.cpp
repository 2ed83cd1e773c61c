/*
 * Plays an instrument's keypad over a serial line: received bytes are taken one at a time as keys,
 * and the screens they lead to are joined into a single reply. A calibration flag kept between
 * calls decides what '1' means, and the setters change, under the state mutex, what later calls
 * answer.
 */
#include "QVXZarnSim.h"

QVXZarnSim::QVXZarnSim() : QVXSerialSimulator({9600, 8, 'N', 1})
{
    StartServing();
}

QVXZarnSim::~QVXZarnSim()
{
    // Done here and not left to the base: once this body ends, m_autoCalResults is destroyed and
    // virtual calls no longer reach this class's Answer.
    Disappear();
}

std::string QVXZarnSim::Screen(const std::string& text)
{
    std::string screen = "{" + text.substr(0, 80);
    screen.resize(81, ' ');
    return screen + "}";
}

std::string QVXZarnSim::Record()
{
    // A framed screen of four rows of 20 characters; with the byte 255, 36 characters of fields
    // and the final X the record comes to 82 + 1 + 36 + 1 = 120 bytes.
    std::string record = "{VO2   .21   RQ  2.00CO2   1.69  O2 19.75VCO2   .42  VE  25.5BRR 30     Clk   :07}";
    record += char(255);
    record += ";  0;  .21;  .42; 25.46;19.75; 1.69;";
    record += "X";
    return record;
}

void QVXZarnSim::SetLeaveAnswered(bool answered)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_leaveAnswered = answered;
}

void QVXZarnSim::SetAutoCalResults(const std::string& text)
{
    std::lock_guard<std::mutex> lock(StateMutex());
    m_autoCalResults = text;
}

std::vector<uint8_t> QVXZarnSim::Answer(std::vector<uint8_t>& buffer)
{
    // Called with the state held.
    std::string reply;
    for (uint8_t key : buffer)
    {
        NoteCommand(std::string(1, char(key)));
        switch (key)
        {
        case 'V':
            reply += Screen("FIRMWARE VER 3.25  SERIAL 10442");
            break;
        case ';':
            m_calibrationMenu = false;
            reply += Screen("MAIN MENU  A SETUP  B CAL  C HR  D TEST  F DATA");
            break;
        case 'B':
            m_calibrationMenu = true;
            reply += Screen("CALIBRATION  1 AUTO CAL AND ZERO  E EXIT");
            break;
        case 'E':
            if (m_leaveAnswered)
                reply += Screen("READY");
            break;
        case 'A':
            reply += Screen("SETUP  BP 742  MODE");
            break;
        case 'C':
            reply += Screen("HEART RATE 088");
            break;
        case '0':
            reply += Screen("CONFIRMED") + std::string(29, ' ');
            break;
        case '1':
            // After 'B' the results go out as they were set, without a frame; otherwise '1' falls
            // through and shows "KEY 1". Only ';' clears the flag.
            if (m_calibrationMenu)
            {
                reply += m_autoCalResults;
                break;
            }
            [[fallthrough]];
        default:
            reply += Screen(std::string("KEY ") + char(key));
            break;
        }
    }
    // Each key is complete in itself, so no bytes are kept for the next call.
    buffer.clear();
    return std::vector<uint8_t>(reply.begin(), reply.end());
}
