#pragma once

#include "QVXPropertyPage.h"

// How the trend control averages gas-exchange data; X and Y are the two
// numbers of "Last X of Y Seconds".
class QVXPpgAveraging : public QVXPropertyPage
{
    Q_OBJECT

public:
    // The entry of "Last X of Y Seconds" in the list.
    static constexpr int LastXOfYSeconds = 4;
    explicit QVXPpgAveraging(QWidget* parent = nullptr);
    // The same page under another module's caption and help topic.
    QVXPpgAveraging(const QString& caption, int helpContext, QWidget* parent = nullptr);

    // The page answers Help itself: it has no topic of its own.
    bool HasHelp() const override { return true; }
    bool OnHelp() override;

protected:
    void InitPage() override;

private:
    void ShowSecondsFor(int averageType);
    // X stays within 5..Y and Y within X..180; steps past a limit wrap.
    void KeepOrder();
};
