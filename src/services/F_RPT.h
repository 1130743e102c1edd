// The report viewer F_RPT: prints or shows the report that the report request Gl_Etat names. A
// window that prints fills Gl_Etat and shows the viewer modally (showReportViewer); the viewer
// does its whole work when it is activated and empties the request when it unloads.
//
// The viewer's control, CRViewer91, shows the pages of the report (preview mode), under a tool bar
// that prints them, moves through them and zooms.
#pragma once

#include "platform/report/report.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class QPrintPreviewWidget;
class QToolBar;

namespace services {

class F_RPT : public QDialog {
    Q_OBJECT
public:
    explicit F_RPT(QWidget* parent = nullptr);
    ~F_RPT() override;

    QPrintPreviewWidget* CRViewer91;
    QToolBar* Tlb_Viewer;   // print, pages, zoom (shown with the report)

    // The activation: the confirmation, the report opened and prepared from the request, then
    // shown, printed or left attached according to the mode.
    void Form_Activate();
    // The report opened from the request (null before the activation opened it and after unload).
    report::Report* report() const { return report_.get(); }
    // Whether the viewer shows the report (preview mode).
    bool showsReport() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void prepare();
    void unloadNow();
    std::unique_ptr<report::Report> report_;
    QPrinter printer_{QPrinter::HighResolution};
    bool activated_ = false;
    bool ran_ = false;
    bool unloading_ = false;
};

// Shows the report viewer modally for the request in Gl_Etat; returns when it is unloaded.
void showReportViewer(QWidget* parent);

// The report's formula literals translated in place: the texts between double quotes, taken
// from left to right, each replaced everywhere in the formula by its translation when that
// differs. The formula's text comes back unchanged when nothing is translated.
QString translateFormulaLiterals(const QString& formula);

}  // namespace services
