#pragma once

#include "KTRTesterRegistry.h"
#include "QVXLowFlowResults.h"
#include "QVXKTRTesterTestController.h"
#include "QVXSpreadView.h"
#include "QVXTextTable.h"
#include "QVXVKTRBoss.h"

#include <QDateTime>
#include <QDialog>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CKTRTesterApp;
class QPushButton;
class QTableWidget;
class QVXEnvironmentPanel;
class QVXOutputVoltsPanel;
class QVXStatusWindow;
class QVXTesterBridge;
class QVXTesterGraph;
class QVXTesterPanel;

// The bench tester's one window: the hardware panels along the top, the
// strip chart or the breath-by-breath grid in the middle, and the buttons
// at the bottom. It starts and stops the acquisition controller, lays the
// arriving samples into the sample table, and routes the controller's
// reports to the panels.
class CKTRTesterDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 16;
    static constexpr std::array<int, PanelCount> PanelTemplates = {137, 139, 141, 138, 142, 143, 144, 140,
                                                                   166, 161, 157, 156, 158, 164, 167, 163};
    static constexpr int MaximumSampleRate = 400;
    static constexpr unsigned Yellow = 0x00FFFF;
    static constexpr unsigned Red = 0x0000FF;
    static constexpr int AboutCommand = 16;
    // What Esci, Escape or the close box, and Interrompi, ask while a fixture
    // test runs.
    static constexpr const char* ExitQuestion = "Un test è in corso. Interromperlo e uscire?";
    static constexpr const char* StopQuestion = "Un test è in corso. Interromperlo?";
    // What the oxygen test says when Interrompi stops it before its cycle's
    // results were written.
    static constexpr const char* OxygenCutShortText =
        "Test interrotto: nessun risultato scritto per questo ciclo.";
    static constexpr const char* ResultsNotWrittenText = "Risultati non scritti:";
    // What every key or button that would throw away a recording not yet
    // saved asks first, in the general and the raw mode.
    static constexpr const char* DiscardQuestion = "La registrazione non è stata salvata. Scartarla?";
    // The line of the status window for a response trace not written.
    static constexpr const char* TraceNotWrittenText = "Traccia della risposta";

    CKTRTesterDlg(int mode, CKTRTesterApp* app, QWidget* parent = nullptr);
    ~CKTRTesterDlg() override;

    bool OnInitDialog();

    bool StartController();
    void StopController(bool release);
    void SetRecording(bool on);
    void SetupColumns();
    void UpdateTitle();
    void UpdateButtons();
    void LayoutControls();
    void ShowStatus(const QString& text, unsigned background);
    void HideStatus();
    void SetSwitch(IO_SWITCH_ID id, bool on);
    void SendCommand(int code, int value);
    void NextTestStep();
    // A fixture test (modes 1 and 2) runs: leaving asks first.
    bool IsTestRunning() const;
    // Samples of the general or raw mode that no file holds yet: whatever
    // would throw them away asks first.
    bool HasUnsavedRecording() const;

    // keepExisting: a file already at path is kept, this one written beside
    // it as "..._2.txt" (the path written is returned in path).
    bool WriteSessionFile(std::string& path, std::string& error, bool keepExisting = false);
    bool ReadSessionFile(const std::string& path, std::string& error);

    // The buttons' actions; Open, Save and Print take the file from a file
    // dialog, or the path given.
    void OnSample();
    void OnZeroFlow();
    void OnOptions();
    void OnOpen(const QString& path = QString());
    void OnSave(const QString& path = QString());
    void OnPrint(const QString& path = QString());
    void OnExit();
    // A command of the window's menu; any id of the about command's group
    // opens the about box.
    void OnSysCommand(int id);

    // What tests and the title read.
    int Mode() const { return m_mode; }
    int TestStep() const { return m_testStep; }
    const std::vector<std::string>& SerialNumbers() const { return m_serialNumbers; }
    bool IsRecording() const { return m_recording; }
    int DisplayType() const { return m_displayType; }
    const QString& SessionPath() const { return m_sessionPath; }
    QVXTextTable& Table() { return m_table; }
    QVXTesterGraph& Graph() { return *m_graph; }
    QTableWidget& Grid() { return *m_grid; }
    QVXTesterPanel* Panel(int templateId) const;
    QVXStatusWindow* StatusWindow() const { return m_statusWindow.get(); }
    KTRTesterRegistry& Settings() { return m_settings; }
    QVXVKTRBoss& Boss() { return m_boss; }
    QVXKTRTesterTestController* Controller() const { return m_controller.get(); }
    QPushButton* Button(int id) const;
    const std::vector<CHANNEL_ID>& ChannelList() const { return m_channelList; }
    // The path of the last print.
    const QString& LastPrint() const { return m_lastPrint; }

    void OnTesterMessage(quint32 message, qintptr wParam, qintptr lParam);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void OnData();
    void OnStatus(int code, int detail);
    void ShowDisplayType();
    // True when nothing unsaved would be lost, or the question is answered Yes.
    bool MayDiscardRecording();
    // The scripted tests' steps (modes 1 and 2).
    void GoToTestStep(int step);
    void RunLowFlowStep();
    void RunOxygenStep();
    void StopOxygenTest();
    // The low-flow test's phase with its time left, for the title.
    QString LowFlowPhase() const;
    void ViewForTest(int minutes, int scaleIndex);
    void ClearCalibrationOffset(CHANNEL_ID channel);
    void ShowLowFlowResults();
    // The low-flow run cut short by Interrompi where it is now.
    void CutLowFlowTestShort();
    // Seconds of the phase shown, from its samples.
    int PhaseSeconds() const;
    void WriteOxygenResults();
    // Oxygen-test samples, timed from the start of their phase; a sample
    // that ends a phase starts the next.
    void AppendOxygenSamples(const std::vector<double>& values, size_t channels);
    int TransducerType() const;
    int SampleRate() const;
    QVXTesterPanel* PanelForOutput(int outputId) const;
    // The scripted tests' fixture (mode 1: low-flow transducers, mode 2:
    // oxygen sensors), on USB whatever the settings name.
    HARDWARE_TYPE FixtureType() const;
    int BufferMinutes() const;
    void ResetTableCapacity(int minutes);
    // A first start of the general tester, whose settings name no chart
    // channel: the attached instrument's flow and volume on the left axis,
    // its O2 and CO2 volts on the right.
    void ChooseFirstChartChannels();

    int m_mode;
    CKTRTesterApp* m_app;
    int m_testStep = -1;
    bool m_recording = false;
    // The table's samples were written to a file and none came since.
    bool m_recordingSaved = false;
    bool m_layoutReady = false;
    HARDWARE_TYPE m_hardwareType = HARDWARE_TYPE(0);
    // On a simulated analyzer the platform is the simulator's for this run
    // only; the settings keep the one they held.
    bool m_simulated = false;
    int m_storedHardwareType = 0;
    int m_storedComPort = 0;
    int m_hwTab = 0;
    std::string m_serialText;
    std::string m_hardwareDescription;
    QString m_sessionPath;
    int m_displayType = 0;
    int m_lastBreathState = 0;
    QString m_lastPrint;

    std::array<QPushButton*, 7> m_buttons{};
    QTableWidget* m_grid = nullptr;
    QVXTesterGraph* m_graph = nullptr;
    QVXSpreadView m_spreadView;
    QVXVKTRBoss m_boss;
    std::unique_ptr<QVXTesterBridge> m_bridge;
    std::unique_ptr<QVXKTRTesterTestController> m_controller;
    std::vector<CHANNEL_ID> m_channelList;
    std::vector<double> m_sharedArray;
    std::mutex m_sharedLock;
    KTRTesterRegistry m_settings;
    std::unique_ptr<QVXStatusWindow> m_statusWindow;
    std::array<QVXTesterPanel*, PanelCount> m_panels{};
    QVXOutputVoltsPanel* m_voltsPanel = nullptr;
    QVXEnvironmentPanel* m_environmentPanel = nullptr;
    QVXTextTable m_table;
    std::vector<std::string> m_serialNumbers;
    std::vector<double> m_soakValues;
    // How far the low-flow run went; whole unless Interrompi cut it short.
    QVXLowFlowResults::RunExtent m_lowFlowExtent;
    QDateTime m_testStartTime;
};
