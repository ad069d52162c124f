#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::Curr_4mA_Check() { }

void MainWindow::Curr_4mA_Edit(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_pushButton_Curr_4mA_Check_clicked() { }

void MainWindow::on_pushButton_Curr_4mA_Edit_clicked() { }

void MainWindow::on_pushButton_Curr_4mA_Check_2_clicked() { }

void MainWindow::on_pushButton_Curr_4mA_Edit_2_clicked() { }

void MainWindow::Curr_20mA_Check() { }

void MainWindow::Curr_20mA_Edit(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_pushButton_Curr_20mA_Check_clicked() { }

void MainWindow::on_pushButton_Curr_20mA_Edit_clicked() { }

void MainWindow::on_pushButton_Curr_20mA_Check_2_clicked() { }

void MainWindow::on_pushButton_Curr_20mA_Edit_2_clicked() { }

void MainWindow::Curr_Result() { }

void MainWindow::on_pushButton_Curr_Result_clicked() { }

void MainWindow::on_pushButton_Curr_Result_2_clicked() { }

void MainWindow::on_pushButton_CJC_Read_clicked() { }

void MainWindow::on_pushButton_CJC_Edit_clicked() { }

void MainWindow::finishTrim(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}
