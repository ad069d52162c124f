#ifndef DIALOGINITREPORT_H
#define DIALOGINITREPORT_H

#include <QDialog>

namespace Ui {
class DialogInitReport;
}

// Closes an initial-value download: one black (accepted) or red (failed) line per stored step.
class DialogInitReport : public QDialog
{
    Q_OBJECT

public:
    // downloadOk: the fifteen step flags of the download; read only while the constructor runs.
    explicit DialogInitReport(const uchar *downloadOk, QWidget *parent = nullptr);
    ~DialogInitReport() override;

private:
    Ui::DialogInitReport *ui;
};

#endif // DIALOGINITREPORT_H
