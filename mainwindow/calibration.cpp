#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::on_pushButton_Para_Read_clicked() { }

void MainWindow::on_pushButton_A2_N10mA_clicked() { }

void MainWindow::on_pushButton_A2_P80mA_clicked() { }

void MainWindow::on_pushButton_V_Read_clicked() { }

void MainWindow::on_pushButton_V_Edit_clicked() { }

void MainWindow::on_pushButton_V_Clean_clicked() { }

void MainWindow::on_pushButton_A1_0ohm_clicked() { }

void MainWindow::on_pushButton_A1_200ohm_clicked() { }

void MainWindow::on_pushButton_A1_400ohm_clicked() { }

void MainWindow::on_pushButton_R_Read_clicked() { }

void MainWindow::on_pushButton_R_Edit_clicked() { }

void MainWindow::on_pushButton_R_Clean_clicked() { }

bool MainWindow::checkNumberEdit(QLineEdit *edit)
{
    Q_UNUSED(edit);
    return false;
}

void MainWindow::inputCalibrate(int phase, int point)
{
    Q_UNUSED(phase);
    Q_UNUSED(point);
}

void MainWindow::finishCalibration(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}

void MainWindow::showCalibrationReply(const HartResult &result)
{
    Q_UNUSED(result);
}
