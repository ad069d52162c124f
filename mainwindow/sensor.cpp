#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/requestcodes.h"

void MainWindow::on_comboBox_SensorType_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_comboBox_SensorUnit_currentIndexChanged(int index)
{
    Q_UNUSED(index);
}

void MainWindow::on_pushButton_SensorRead_clicked() { }

void MainWindow::on_pushButton_SensorEdit_clicked() { }

void MainWindow::finishSensor(const HartResult &result)
{
    Q_UNUSED(result);
    // Until this operation is built its results end as "ready".
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}

void MainWindow::showSensorReply(const HartResult &result)
{
    Q_UNUSED(result);
}
