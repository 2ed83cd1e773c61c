#pragma once

#include "QVXOleDateTime.h"

#include <QObject>
#include <QPointer>

// Starts and stops a timer of an owner window; the owner's timer handler
// does the work.
class QVXTimer
{
public:
    QVXTimer(QObject* owner, unsigned int timerId);
    virtual ~QVXTimer();
    QVXTimer(const QVXTimer&) = delete;
    QVXTimer& operator=(const QVXTimer&) = delete;

    // Notes the start time and (re)starts the owner's timer; returns the
    // running timer's handle, which the owner's timer events carry.
    int Start(int intervalMs);
    // Stops a running timer of an owner that still exists; with update the
    // current time becomes the start time.
    void Stop(bool update);

    unsigned int GetTimerId() const { return m_timerId; }
    int GetHandle() const { return m_handle; }
    const QVXOleDateTime& GetStartTime() const { return m_startTime; }

private:
    QPointer<QObject> m_owner;
    unsigned int m_timerId;
    int m_handle = 0;
    QVXOleDateTime m_startTime;
};
