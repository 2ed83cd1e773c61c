/*
 * Turns calls and posted messages from the controller's worker into Qt signals; the one piece of
 * state both threads touch here is the atomic m_answer, returned by OnSample and PumpMessages
 * alike.
 */
#include "QVXTestBridge.h"

#include "QVXTestController.h"

QVXTestBridge::QVXTestBridge(QObject* parent) : QObject(parent) {}

QVXTestBridge::~QVXTestBridge() = default;

void QVXTestBridge::OnStatus(int code, int parameter)
{
    emit Status(code, parameter);
}

int QVXTestBridge::OnSample(const std::vector<double>& record)
{
    // The signal carries its own list, so a queued receiver never reads the caller's vector.
    emit Sample(QList<double>(record.begin(), record.end()));
    return m_answer;
}

int QVXTestBridge::PumpMessages()
{
    return m_answer;
}

void QVXTestBridge::OnAcquisitionEnded(bool result)
{
    emit AcquisitionEnded(result);
}

void QVXTestBridge::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message)
    {
    case QVXTestController::MSG_STATUS:
        emit Status(int(int32_t(wParam)), int(lParam));
        break;
    case QVXTestController::MSG_DATA_READY:
        emit DataReady(qulonglong(wParam), qlonglong(lParam));
        break;
    case QVXTestController::MSG_VALUE:
        emit Value(qulonglong(wParam), qlonglong(lParam));
        break;
    default:
        // Switch and output waits: no screen here shows them.
        break;
    }
}

double QVXTestBridge::LookupPointValue(const QList<double>& record, CHANNEL_ID channel) const
{
    const std::vector<CHANNEL_ID>& channels = GetChannelList();
    // A channel's position in the list is its index in the record: one found at position 3 reads
    // record[3], or gives 0.0 when the record holds three values or fewer.
    for (size_t position = 0; position < channels.size(); ++position)
        if (channels[position] == channel)
            return qsizetype(position) < record.size() ? record[qsizetype(position)] : 0.0;
    return 0.0;
}
