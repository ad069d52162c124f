// Slots and helpers whose operations are not built yet: empty bodies so that the
// window links and its form connects by name.
#include "mainwindow/mainwindow.h"

void MainWindow::on_actionParaConfig_triggered() { }

void MainWindow::on_actionProduceTest_triggered() { }

// Each tick returns at once.
void MainWindow::onTimerTimeout() { }

// A port chosen in the combo is not applied to the link.
void MainWindow::on_comboBox_SerialPort_currentIndexChanged(int) { }

void MainWindow::on_actionSynchronize_triggered() { }

void MainWindow::on_actionSearchMeter_triggered() { }

void MainWindow::on_actionResetMeter_triggered() { }

void MainWindow::on_actionProductInformation_triggered() { }

// Stop communication does nothing, so PendingRequest is not cleared here.
void MainWindow::on_actionStopConnect_triggered() { }

void MainWindow::on_comboBox_SensorType_currentIndexChanged(int) { }

void MainWindow::on_comboBox_SensorUnit_currentIndexChanged(int) { }

void MainWindow::on_pushButton_SensorRead_clicked() { }

void MainWindow::on_pushButton_SensorEdit_clicked() { }

void MainWindow::on_pushButton_CurrSend_clicked() { }

void MainWindow::on_radioButton_Curr38mA_clicked() { }

void MainWindow::on_radioButton_Curr4mA_clicked() { }

void MainWindow::on_radioButton_Curr8mA_clicked() { }

void MainWindow::on_radioButton_Curr12mA_clicked() { }

void MainWindow::on_radioButton_Curr16mA_clicked() { }

void MainWindow::on_radioButton_Curr20mA_clicked() { }

void MainWindow::on_radioButton_Curr208mA_clicked() { }

void MainWindow::on_pushButton_CurrExit_clicked() { }

void MainWindow::on_pushButton_InfoRead_clicked() { }

void MainWindow::on_pushButton_InfoEdit_clicked() { }

void MainWindow::on_pushButton_Start_Stop_clicked() { }

void MainWindow::on_pushButton_GongWeiEdit_clicked() { }

// The serial-port dialog is not opened, and the link settings stay as loaded.
void MainWindow::on_actionSetSerialPort_triggered() { }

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

void MainWindow::Curr_4mA_Check() { }

// The index argument is unnamed and ignored.
void MainWindow::Curr_4mA_Edit(int) { }

void MainWindow::on_pushButton_Curr_4mA_Check_clicked() { }

void MainWindow::on_pushButton_Curr_4mA_Edit_clicked() { }

void MainWindow::on_pushButton_Curr_4mA_Check_2_clicked() { }

void MainWindow::on_pushButton_Curr_4mA_Edit_2_clicked() { }

void MainWindow::Curr_20mA_Check() { }

void MainWindow::Curr_20mA_Edit(int) { }

void MainWindow::on_pushButton_Curr_20mA_Check_clicked() { }

void MainWindow::on_pushButton_Curr_20mA_Edit_clicked() { }

void MainWindow::on_pushButton_Curr_20mA_Check_2_clicked() { }

void MainWindow::on_pushButton_Curr_20mA_Edit_2_clicked() { }

void MainWindow::Curr_Result() { }

void MainWindow::on_pushButton_Curr_Result_clicked() { }

void MainWindow::on_pushButton_Curr_Result_2_clicked() { }

void MainWindow::on_pushButton_Curr_Exit_clicked() { }

void MainWindow::on_pushButton_Curr_Exit_2_clicked() { }

void MainWindow::on_pushButton_CJC_Read_clicked() { }

void MainWindow::on_pushButton_CJC_Edit_clicked() { }

void MainWindow::on_pushButton_Alarm_39mA_clicked() { }

void MainWindow::on_pushButton_Alarm_210mA_clicked() { }

void MainWindow::on_pushButton_Alarm_Read_clicked() { }

void MainWindow::on_pushButton_Alarm_Write_clicked() { }

void MainWindow::on_pushButton_MoveZero_clicked() { }

void MainWindow::on_pushButton_MoveFull_clicked() { }

void MainWindow::on_pushButton_SerialId_R_clicked() { }

void MainWindow::on_pushButton_SerialId_W_clicked() { }

void MainWindow::on_pushButton_Dir_Read_clicked() { }

void MainWindow::on_pushButton_Dir_Write_clicked() { }

// Saving a set touches neither initRecords nor the stored settings.
void MainWindow::on_pushButton_SaveInitialization_clicked() { }

void MainWindow::on_pushButton_ReadInitialization_clicked() { }

// Clicking download arms no steps, and downloading stays as it was.
void MainWindow::on_pushButton_DownInitialization_clicked() { }

// The mode menu changes neither linkMode, the checkmarks nor the window title.
void MainWindow::on_actionHART_triggered() { }

void MainWindow::on_actionTowLine_triggered() { }

// Returns at once; nothing is stopped.
void MainWindow::stopMonitoring() { }

// Returns false without writing through address, so callers treat every station number as invalid.
bool MainWindow::readNowGongWei(uchar *)
{
    return false;
}

// Results are not shown on the form.
void MainWindow::showReply(const HartResult &) { }

// Reads nothing, so the members keep their in-class defaults.
void MainWindow::loadSettings() { }

// Writes nothing, so the counter, the sets and the serial settings are not stored.
void MainWindow::saveSettings() { }

// No request is sent, and downloadStep does not move.
void MainWindow::downInitializationStep() { }

// Opens no report and clears neither downloading nor PendingRequest.
void MainWindow::showInitReport() { }

// Returns false for any edit, so every number edit checked this way counts as invalid.
bool MainWindow::checkNumberEdit(QLineEdit *)
{
    return false;
}

// Both phase and point are ignored; no calibration request is sent.
void MainWindow::inputCalibrate(int, int) { }

// No read request is sent for any step.
void MainWindow::readInfoStep(int) { }

void MainWindow::writeInfoStep(int) { }
