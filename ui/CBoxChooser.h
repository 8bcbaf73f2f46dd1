#pragma once
// Choosing the box in the window: the dual-channel chips found, whether each can be opened,
// and a field for the serial (or product string) of a box that is not plugged in now.
#include "instrument/BoxSurvey.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;

class CBoxChooser : public QDialog {
    Q_OBJECT
public:
    // strCurrent: the choice kept now (empty: the first chip); strOverride: what --device or
    // VADEL_DEVICE set for this run, which the dialog names.
    CBoxChooser(const QString& strCurrent, const QString& strOverride, QWidget* pParent = nullptr);

    // Fills the list; the row of the current choice is selected.
    void SetChips(const std::vector<box::CHIPSURVEY>& survey);
    // The serial or product string typed or picked; empty: the first chip.
    QString Choice() const;

    QTreeWidget* List() const { return m_pList; }
    QLineEdit* Field() const { return m_pField; }

    // Runs the dialog modally and returns its result; tests install a hook that answers it.
    int Run();
    using RUNHOOK = std::function<int(CBoxChooser&)>;
    static RUNHOOK SetRunHook(RUNHOOK hook);

private:
    void OnRowChosen();
    void OnRefresh();

    QTreeWidget* m_pList = nullptr;
    QLineEdit* m_pField = nullptr;
};
