// The job cost statistics window: the finished jobs of the period and quote type the dossier window
// holds, with their costs and invoiced amount per unit and their margin, and the averages under
// the list. Modeless; every activation computes anew from the dossier window's current period and
// type. Its captions are shown as they stand.
#pragma once

#include "dossiers/jobstats.h"
#include "platform/ui/bound/boundgrid.h"
#include "platform/ui/bound/datasource.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace dossiers {

class FLSTAFF : public QWidget {
    Q_OBJECT
public:
    explicit FLSTAFF(QWidget* parent = nullptr);
    ~FLSTAFF() override;

    ui::DataSource* DBD_AFF;
    ui::BoundGrid* DBG_LstAff;
    QLabel *CTL_Moyenne, *CTL_MoyMag, *CTL_MoyFou, *CTL_MoyMdO, *CTL_MoyFac, *CTL_MoyMarge;
    QPushButton* CmdClose;

    void Form_Load();
    // The computation, with the period and type the dossier window holds now.
    void Form_Activate();
    // The computation for a period given as the dossier window's texts and a quote type code.
    void computeFor(const QString& firstDay, const QString& lastDay, const QString& type);
    void CmdClose_Click();
    // Shows the window (or brings it forward) and computes.
    void showAndCompute();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QElapsedTimer computedAt_;
    bool opened_ = false;
    bool computing_ = false;
    bool toOwnBox_ = false;
    bool unloaded_ = false;
};

// The statistics window, made and loaded when it is not open; null when it closed at once.
FLSTAFF* openFLSTAFF();

}  // namespace dossiers
