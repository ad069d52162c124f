#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::on_pushButton_CurrSend_clicked() { }

void MainWindow::on_radioButton_Curr38mA_clicked() { }

void MainWindow::on_radioButton_Curr4mA_clicked() { }

void MainWindow::on_radioButton_Curr8mA_clicked() { }

void MainWindow::on_radioButton_Curr12mA_clicked() { }

void MainWindow::on_radioButton_Curr16mA_clicked() { }

void MainWindow::on_radioButton_Curr20mA_clicked() { }

void MainWindow::on_radioButton_Curr208mA_clicked() { }

void MainWindow::on_pushButton_CurrExit_clicked() { }

void MainWindow::on_pushButton_Curr_Exit_clicked() { }

void MainWindow::on_pushButton_Curr_Exit_2_clicked() { }

void MainWindow::on_pushButton_GongWeiEdit_clicked() { }

void MainWindow::on_pushButton_MoveZero_clicked() { }

void MainWindow::on_pushButton_MoveFull_clicked() { }

void MainWindow::finishRangeCurrent(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}
