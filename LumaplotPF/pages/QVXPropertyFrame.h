#pragma once

#include "QVXPropertyPage.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class QTabWidget;

// The tabbed frame that shows a control's property pages, with OK, Cancel,
// Apply and Help. Apply and OK write the pages the user changed; Cancel
// leaves the control as it was at the last Apply.
class QVXPropertyFrame : public QDialog
{
    Q_OBJECT

public:
    QVXPropertyFrame(const QString& caption, std::vector<QVXPropertyPage*> pages,
                     std::vector<IQVXPropertyAccess*> targets, QWidget* parent = nullptr);
    ~QVXPropertyFrame() override;

    int PageCount() const;
    QVXPropertyPage* Page(int index) const;
    QVXPropertyPage* CurrentPage() const;
    void SetCurrentPage(int index);

    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* HelpButton() const { return m_help; }

    // Writes every changed page; false when a control refused a value.
    bool Apply();

    // Keeps an object the pages use (a control's property access) until the
    // pages are gone.
    void Keep(std::shared_ptr<void> helper) { m_kept.push_back(std::move(helper)); }

public slots:
    void accept() override;

private:
    void UpdateButtons();
    // Pages other than the one changed show what was applied.
    void ReloadUnchangedPages();

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_help = nullptr;
    std::vector<QVXPropertyPage*> m_pages;
    std::vector<std::shared_ptr<void>> m_kept;
};
