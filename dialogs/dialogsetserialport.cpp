/*
 * Preselects the six serial line combo boxes from the caller's indices. OK copies their current
 * indices into the public fields and accepts, so the caller reads those fields after exec()
 * returns.
 */
#include "dialogsetserialport.h"
#include "ui_dialogsetserialport.h"

#include "fixedform.h"

DialogSetSerialPort::DialogSetSerialPort(int baudIndex, int parityIndex, int dataBitsIndex, int stopBitsIndex,
    int timeoutIndex, int retryIndex, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogSetSerialPort)
{
    ui->setupUi(this);
    // An index a list does not have leaves it with no current item.
    ui->comboBox_Buad->setCurrentIndex(baudIndex);
    ui->comboBox_Parity->setCurrentIndex(parityIndex);
    ui->comboBox_DataBit->setCurrentIndex(dataBitsIndex);
    ui->comboBox_StopBit->setCurrentIndex(stopBitsIndex);
    ui->comboBox_TimeOut->setCurrentIndex(timeoutIndex);
    ui->comboBox_Retry->setCurrentIndex(retryIndex);

    growFixedForm(this);
}

DialogSetSerialPort::~DialogSetSerialPort()
{
    delete ui;
}

void DialogSetSerialPort::on_pushButton_Enter_clicked()
{
    // All six are copied before accept(), so the fields hold one consistent set by the time exec()
    // returns.
    baudIndex = ui->comboBox_Buad->currentIndex();
    parityIndex = ui->comboBox_Parity->currentIndex();
    dataBitsIndex = ui->comboBox_DataBit->currentIndex();
    stopBitsIndex = ui->comboBox_StopBit->currentIndex();
    timeoutIndex = ui->comboBox_TimeOut->currentIndex();
    retryIndex = ui->comboBox_Retry->currentIndex();
    accept();
}
