#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::on_pushButton_SerialId_R_clicked() { }

void MainWindow::on_pushButton_SerialId_W_clicked() { }

void MainWindow::finishSerialNumber(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}
