#pragma once

#include "QVXTestInterface.h"
#include "QVXTestWindow.h"

#include <QList>
#include <QObject>

#include <atomic>

// Stands between a test screen and its controller's worker thread. The
// controller calls it on the worker; it hands every call on to the screen
// as a queued signal in the order it came, and answers each sample at once
// with the screen's latest wish (go on, or stop), which the screen sets
// without waiting. So neither side ever waits on the other.
//
// A controller with a worker of its own posts to the bridge as to a window:
// its status messages arrive as the same Status signal, its data-ready
// messages as DataReady, its live values as Value.
class QVXTestBridge : public QObject, public QVXTestInterface, public QVXTestWindow
{
    Q_OBJECT

public:
    explicit QVXTestBridge(QObject* parent = nullptr);
    ~QVXTestBridge() override;

    // Worker thread.
    void OnStatus(int code, int parameter) override;
    int OnSample(const std::vector<double>& record) override;
    int PumpMessages() override;
    void OnAcquisitionEnded(bool result) override;
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Screen: what the next sample is answered with. Set back to go on
    // when an acquisition starts.
    void SetAnswer(int answer) { m_answer = answer; }
    int GetAnswer() const { return m_answer; }

    // The value of a channel in a record the Sample signal carried; 0 when
    // the channel list has no such channel.
    double LookupPointValue(const QList<double>& record, CHANNEL_ID channel) const;

signals:
    void Status(int code, int parameter);
    void Sample(const QList<double>& record);
    void AcquisitionEnded(bool result);
    void DataReady(qulonglong wParam, qlonglong lParam);
    void Value(qulonglong wParam, qlonglong lParam);

private:
    std::atomic<int> m_answer{SAMPLE_GO_ON};
};
