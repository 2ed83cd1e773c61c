#pragma once

#include "QVXTouchPage.h"

#include <QPushButton>

class QVXDataStore;
class QVXStravoRegistry;

// The small menu that leads to the predicted-value set-up: the pulmonary
// authors and, on instruments that measure gas exchange, the exercise
// options and authors; and both computations, to try the chosen equations
// on a typed patient. It holds no data of its own: each screen it opens
// loads and stores what it edits.
class QVXPredSetupDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    QVXPredSetupDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXPredSetupDlg() override;

    enum ControlId
    {
        IDC_SELECT_AUTHORS = 1071,
        IDC_GX_PRED_OPTIONS = 1073,
        IDC_SELECT_GX_AUTHORS = 1074,
        IDC_PULMONARY_PREDICTEDS = 1075,
        IDC_GX_PREDICTEDS = 1076,
        IDC_CLOSE = 1161,
        IDC_HEADING = 1207,
    };

    // Hardware types that measure gas exchange.
    static bool MeasuresGasExchange(int hardwareType);

    void OnSelectAuthors();
    void OnGXPredictedOptions();
    void OnSelectGXAuthors();
    void OnPulmonaryPredicteds();
    void OnGXPredicteds();

    QPushButton* Button(int id) const { return ControlAs<QPushButton>(id); }

protected:
    void CreateControls() override;
    void LoadSettings() override;
    // Runs a set-up screen modally; tests look at it instead.
    virtual void RunModal(QVXTouchPage& page);

private:
    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
};
