#pragma once

#include "QVXTouchPage.h"

#include "QVXExProtocolsCollection.h"
#include "QVXPFProtocolsCollection.h"

#include <QPushButton>

class QVXDataStore;
class QVXStravoRegistry;
class QVXVTKSpreadSheet;

// The stored protocols of one kind (0 pulmonary challenge protocols, any
// other exercise protocols): new, open, copy and delete. The editors store
// what is edited; the list reloads itself after each of them and after a
// deletion.
class QVXProtocolsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_GRID = 1001,
        IDC_DELETE = 1160,
        IDC_BACK = 1161,
        IDC_NEW = 1196,
        IDC_OPEN = 1197,
        IDC_COPY = 1198,
    };

    QVXProtocolsDlg(int kind, QVXDataStore& dataStore, QVXStravoRegistry& settings,
                    QWidget* parent = nullptr);
    ~QVXProtocolsDlg() override;

    void FillProtocolList();
    void OnNew();
    void OnOpen();
    void OnCopy();
    void OnDelete();

    bool IsPulmonary() const { return m_kind == 0; }
    int ItemCount() const;
    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QPushButton* Button(int id) const { return ControlAs<QPushButton>(id); }
    // Selects a grid row (1 = the first protocol) as a click would.
    void SelectRow(int row);
    int SelectedRow() const;

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;
    // Runs an editor modally; tests play the operator instead.
    virtual void RunEditor(QVXTouchPage& editor);

private:
    void RunEditorFor(QVXPFProtocol& protocol, bool referenced);
    void RunEditorFor(QVXExProtocol& protocol, bool referenced, bool copy);
    // The selected protocol's index and whether it is in use; false when
    // none is selected (said when the list is empty) or the use cannot be
    // told.
    bool SelectedProtocol(int& index, bool& referenced);
    // The referenced question; false after reporting when it cannot be told.
    bool AskReferenced(int index, bool& referenced);
    bool ReloadItem(int index);
    void SaveColumnWidths();

    int m_kind;
    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    QVXPFProtocolsCollection m_pfProtocols;
    QVXExProtocolsCollection m_exProtocols;
    QVXVTKSpreadSheet* m_grid = nullptr;
};
