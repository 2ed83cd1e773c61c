#pragma once

#include <QString>

#include <memory>

// Sounds the incentive pictures play (a fanfare when the patient reaches
// the goal). A control starts with the silent one; a program that wants
// sound hands it one that plays.
class QVXSound
{
public:
    virtual ~QVXSound() = default;
    // Plays the named sound without waiting for it to end.
    virtual void Play(const QString& name) = 0;
};

class QVXSilentSound : public QVXSound
{
public:
    void Play(const QString&) override {}
};

std::shared_ptr<QVXSound> QVXMakeSilentSound();
