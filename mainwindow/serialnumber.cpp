#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

// No monitoring stop and no busy test: the link's own refusal is the only guard.
void MainWindow::on_pushButton_SerialId_R_clicked()
{
    sendIdentityRequest(ReqSerialIdRead, tr(" 设备序列号读取中..."));
}

void MainWindow::on_pushButton_SerialId_W_clicked()
{
    if (busyAfterStop())
        return;
    sendRequest(CmdWriteDeviceData, deviceNumberItems(serialIdCounter), ReqSerialIdWrite,
        tr(" 设备序列号修改中,请等待..."));
}

// A number the operator typed as the counter's start becomes the counter at once.
void MainWindow::takeSerialIdIni()
{
    if (!ui->lineEdit_SerialId_Ini->isModified())
        return;
    ui->lineEdit_SerialId_Ini->setModified(false);
    bool ok = false;
    const uint value = ui->lineEdit_SerialId_Ini->text().toUInt(&ok, 10);
    if (!ok || value > MaxUint24)
        return;
    serialIdCounter = value;
    saveSettings();
}

void MainWindow::finishSerialNumber(const HartResult &result)
{
    if (PendingRequest == ReqSerialIdRead) {
        quint32 number = 0;
        if (decodeUint24(result.data, DeviceNumberFirstItem, &number))
            ui->lineEdit_SerialId->setText(QString::number(number));
        ui->label_Status->setText(tr(" 准备就绪..."));
        PendingRequest = ReqIdle;
        return;
    }

    // Accepted write; the reply's status byte is not judged.
    ++serialIdCounter;
    saveSettings();
    ui->lineEdit_SerialId_Ini->setText(QString::number(serialIdCounter));
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
    on_pushButton_SerialId_R_clicked();
}
