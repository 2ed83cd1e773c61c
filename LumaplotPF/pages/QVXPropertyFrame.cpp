/*
 * Hosts property pages as tabs in a dialog and drives their loading and saving. Each page gets its
 * targets and is loaded before its tab is added; afterwards its Modified signal, or a change of
 * tab, refreshes the Apply and Help buttons. Applying saves the modified pages and then reloads
 * those not in view. The frame owns the pages.
 */
#include "QVXPropertyFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QVXPropertyFrame::QVXPropertyFrame(const QString& caption, std::vector<QVXPropertyPage*> pages,
                                   std::vector<IQVXPropertyAccess*> targets, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // Every tab stays in sight; the frame widens for them.
    m_tabs->setUsesScrollButtons(false);
    layout->addWidget(m_tabs);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_apply = buttons->addButton(QDialogButtonBox::Apply);
    m_help = buttons->addButton(QDialogButtonBox::Help);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QVXPropertyFrame::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QVXPropertyFrame::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_help, &QPushButton::clicked, this,
            [this]
            {
                if (QVXPropertyPage* page = CurrentPage())
                    page->OnHelp();
            });

    // Null pages go before any tab is made, so that a tab's index is also the index of its page in
    // m_pages; CurrentPage depends on this.
    std::erase(m_pages, nullptr);
    for (QVXPropertyPage* page : m_pages)
    {
        // LoadPage reads from the targets, so they have to be set first.
        page->SetTargets(targets);
        page->LoadPage();
        // The page keeps its size in dialog units; the tab grows around it.
        auto* holder = new QWidget(m_tabs);
        page->setParent(holder);
        page->move(0, 0);
        holder->setMinimumSize(page->size());
        m_tabs->addTab(holder, page->Caption());
        connect(page, &QVXPropertyPage::Modified, this, &QVXPropertyFrame::UpdateButtons);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &QVXPropertyFrame::UpdateButtons);
    UpdateButtons();
}

// Members such as m_kept, and the child widgets, are destroyed only after this body has run.
// Deleting a page also removes it from its holder's children, so Qt does not delete it a second
// time.
QVXPropertyFrame::~QVXPropertyFrame()
{
    // Pages may still speak to their controls as they go (the rotation page
    // switches turning off), so they go before the accesses they use.
    for (QVXPropertyPage* page : m_pages)
        delete page;
    m_pages.clear();
}

int QVXPropertyFrame::PageCount() const
{
    return static_cast<int>(m_pages.size());
}

QVXPropertyPage* QVXPropertyFrame::Page(int index) const
{
    // QTabWidget reports -1 when it has no current tab, and that ends here as null.
    if (index < 0 || index >= PageCount())
        return nullptr;
    return m_pages[index];
}

QVXPropertyPage* QVXPropertyFrame::CurrentPage() const
{
    return Page(m_tabs->currentIndex());
}

void QVXPropertyFrame::SetCurrentPage(int index)
{
    m_tabs->setCurrentIndex(index);
}

void QVXPropertyFrame::UpdateButtons()
{
    bool modified = false;
    for (const QVXPropertyPage* page : m_pages)
        modified = modified || page->IsModified();
    m_apply->setEnabled(modified);
    const QVXPropertyPage* page = CurrentPage();
    m_help->setEnabled(page != nullptr && page->HasHelp());
}

bool QVXPropertyFrame::Apply()
{
    bool accepted = true;
    bool anyApplied = false;
    for (QVXPropertyPage* page : m_pages)
    {
        if (!page->IsModified())
            continue;
        // ApplyPage stands on the left of && so that a refusal on one page does not keep later
        // pages from being saved.
        accepted = page->ApplyPage() && accepted;
        anyApplied = true;
    }
    if (anyApplied)
        ReloadUnchangedPages();
    UpdateButtons();
    return accepted;
}

void QVXPropertyFrame::ReloadUnchangedPages()
{
    for (QVXPropertyPage* page : m_pages)
    {
        if (page != CurrentPage())
            page->LoadPage();
    }
}

void QVXPropertyFrame::accept()
{
    Apply();
    QDialog::accept();
}
