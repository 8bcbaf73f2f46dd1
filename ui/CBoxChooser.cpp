/*
 * Shows a modal list of the surveyed chips beside a text field that holds the choice. Each row
 * keeps its serial, or its product string when the serial is empty, under Qt::UserRole, and
 * selecting a row copies that text into the field. Choice returns the trimmed field text. The
 * caller constructs the dialog, calls SetChips, then Run, then Choice; Refresh repeats the survey
 * in place. Run goes through a process-wide hook when one is installed, so tests can answer the
 * dialog without exec.
 */
#include "ui/CBoxChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Empty by default; only SetRunHook changes it, and it holds for every dialog in the process.
CBoxChooser::RUNHOOK g_runHook;

// The text a row puts in the field: the chip's serial, else its product string.
QString RowChoice(const box::CHIPENTRY& chip)
{
    // A chip with serial "" and product "X" gives "X"; with any serial, the serial wins.
    return QString::fromStdString(chip.strSerial.empty() ? chip.strProduct : chip.strSerial);
}

}  // namespace

CBoxChooser::CBoxChooser(const QString& strCurrent, const QString& strOverride, QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("boxChooser"));
    setWindowTitle(QStringLiteral("Choose the box"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("The dual-channel USB chips connected now:"), this));

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("boxList"));
    m_pList->setHeaderLabels({QStringLiteral("Serial"), QStringLiteral("Product"), QStringLiteral("Driver"),
                              QStringLiteral("Indices"), QStringLiteral("State")});
    m_pList->setRootIsDecorated(false);
    m_pList->header()->setStretchLastSection(true);
    m_pList->setMinimumWidth(640);
    pLayout->addWidget(m_pList);
    // Keeps the field in step with the selected row; typing in the field does not select anything.
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowChosen(); });
    // Accepts with whatever the field holds, which the selection change has already set to the
    // clicked row.
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });

    pLayout->addWidget(
        new QLabel(QStringLiteral("Box (serial or product string; empty: the first chip found):"), this));
    m_pField = new QLineEdit(strCurrent, this);
    m_pField->setObjectName(QStringLiteral("boxField"));
    pLayout->addWidget(m_pField);
    if (!strOverride.isEmpty()) {
        pLayout->addWidget(new QLabel(
            QStringLiteral("For this run the command line chose \"%1\"; what you choose here is kept for later runs "
                           "and used from now on.")
                .arg(strOverride),
            this));
    }

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* pRefresh = pButtons->addButton(QStringLiteral("&Refresh"), QDialogButtonBox::ActionRole);
    pRefresh->setObjectName(QStringLiteral("boxRefresh"));
    connect(pRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

void CBoxChooser::SetChips(const std::vector<box::CHIPSURVEY>& survey)
{
    // Saved before the list is rebuilt, because selecting the matching row below runs OnRowChosen
    // and overwrites the field with the row's text.
    const QString strCurrent = m_pField->text().trimmed();
    m_pList->clear();
    for (const box::CHIPSURVEY& entry : survey) {
        auto* pItem = new QTreeWidgetItem(m_pList);
        pItem->setText(
            0, entry.chip.strSerial.empty() ? QStringLiteral("?") : QString::fromStdString(entry.chip.strSerial));
        pItem->setText(1, QString::fromStdString(entry.chip.strProduct));
        pItem->setText(2, QString::fromStdString(entry.strBackend));
        pItem->setText(3, QStringLiteral("%1, %2").arg(entry.chip.nIndexA).arg(entry.chip.nIndexB));
        pItem->setText(4, QString::fromStdString(entry.strState));
        pItem->setToolTip(4, pItem->text(4));
        pItem->setData(0, Qt::UserRole, RowChoice(entry.chip));
        // Only the first matching row becomes current, since currentItem is already set after
        // that.
        if (!strCurrent.isEmpty() && box::IsChosen(entry.chip, strCurrent.toStdString()) && !m_pList->currentItem())
            m_pList->setCurrentItem(pItem);
    }
    if (survey.empty()) {
        auto* pItem = new QTreeWidgetItem(m_pList);
        pItem->setText(0, QStringLiteral("No dual-channel USB chip is connected."));
        // The placeholder row has no flags, so it can't be selected and never writes to the field.
        pItem->setFlags(Qt::NoItemFlags);
    }
    // Every column but the last is fitted to its text; the last stretches to fill the remaining
    // width.
    for (int c = 0; c < m_pList->columnCount() - 1; ++c)
        m_pList->resizeColumnToContents(c);
    // Restores the text the user had, for example a product string typed where the matching row
    // would put its serial.
    m_pField->setText(strCurrent);
}

void CBoxChooser::OnRowChosen()
{
    // The current item can be unselected (a ctrl-click), and then the field keeps its text.
    if (QTreeWidgetItem* pItem = m_pList->currentItem(); pItem && pItem->isSelected())
        m_pField->setText(pItem->data(0, Qt::UserRole).toString());
}

void CBoxChooser::OnRefresh()
{
    SetChips(box::SurveyChips());
}

QString CBoxChooser::Choice() const
{
    return m_pField->text().trimmed();
}

int CBoxChooser::Run()
{
    if (g_runHook)
        return g_runHook(*this);
    return exec();
}

CBoxChooser::RUNHOOK CBoxChooser::SetRunHook(RUNHOOK hook)
{
    // Returns the previous hook so a test can put it back afterwards.
    std::swap(g_runHook, hook);
    return hook;
}
