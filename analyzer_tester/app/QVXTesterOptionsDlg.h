#pragma once

#include <QDialog>

#include <functional>

class KTRTesterRegistry;
class QRadioButton;
class QSpinBox;
class QVXBxBChannelPanel;
class QVXGraphChannelPanel;
class QVXVKTRBoss;

// The bench tester's options ("Opzioni"): the instrument, the sample
// frequency, the chart's channels or the breath-by-breath grid's. Nothing
// but the hardware choice reaches the settings before OK.
class QVXTesterOptionsDlg : public QDialog
{
    Q_OBJECT
public:
    // Attaches and connects the stored instrument; false when it cannot.
    using Connect = std::function<bool(KTRTesterRegistry&, QVXVKTRBoss&)>;
    static constexpr int MinimumSampleRate = 20;

    QVXTesterOptionsDlg(int mode, QWidget* parent = nullptr);
    ~QVXTesterOptionsDlg() override;

    KTRTesterRegistry* settings = nullptr;
    QVXVKTRBoss* boss = nullptr;
    Connect connect;
    // The type of a simulated analyzer the program runs on (0: none): the
    // hardware selection offers it beside the tester's types.
    int simulatedType = 0;

    // Builds the panels from the settings; exec() calls it.
    void OnInitDialog();
    int exec() override;
    void accept() override;
    bool Refresh(bool fromCombos);
    void OnSelectHardware();

    QVXGraphChannelPanel& GraphPanel() const { return *m_graphPanel; }
    QVXBxBChannelPanel& BxBPanel() const { return *m_bxbPanel; }
    QSpinBox& SampleRate() const { return *m_sampleRate; }
    QRadioButton& GridRadio() const { return *m_gridRadio; }
    QRadioButton& ChartRadio() const { return *m_chartRadio; }

private:
    void ShowView(bool grid);

    int m_mode;
    bool m_showBxB = false;
    bool m_initialized = false;
    QVXGraphChannelPanel* m_graphPanel = nullptr;
    QVXBxBChannelPanel* m_bxbPanel = nullptr;
    QSpinBox* m_sampleRate = nullptr;
    QRadioButton* m_chartRadio = nullptr;
    QRadioButton* m_gridRadio = nullptr;
};
