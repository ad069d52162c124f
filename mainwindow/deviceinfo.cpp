#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::on_pushButton_InfoRead_clicked() { }

void MainWindow::on_pushButton_InfoEdit_clicked() { }

void MainWindow::readInfoStep(int step)
{
    Q_UNUSED(step);
}

void MainWindow::writeInfoStep(int step)
{
    Q_UNUSED(step);
}

void MainWindow::finishInfo(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}

void MainWindow::showInfoReply(const HartResult &result)
{
    Q_UNUSED(result);
}
