#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::on_pushButton_Alarm_39mA_clicked() { }

void MainWindow::on_pushButton_Alarm_210mA_clicked() { }

void MainWindow::on_pushButton_Alarm_Read_clicked() { }

void MainWindow::on_pushButton_Alarm_Write_clicked() { }

void MainWindow::on_pushButton_Dir_Read_clicked() { }

void MainWindow::on_pushButton_Dir_Write_clicked() { }

void MainWindow::finishAlarmDirection(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}
