#ifndef DIALOGSETSERIALPORT_H
#define DIALOGSETSERIALPORT_H

#include <QDialog>

namespace Ui {
class DialogSetSerialPort;
}

// Lets the operator pick the six serial line choices; hands them back only through OK.
class DialogSetSerialPort : public QDialog
{
    Q_OBJECT

public:
    DialogSetSerialPort(int baudIndex, int parityIndex, int dataBitsIndex, int stopBitsIndex,
        int timeoutIndex, int retryIndex, QWidget *parent = nullptr);
    ~DialogSetSerialPort() override;

private:
    Ui::DialogSetSerialPort *ui;

public:
    // Written only when OK is pressed; -1 until then.
    int baudIndex = -1;
    int parityIndex = -1;
    int dataBitsIndex = -1;
    int stopBitsIndex = -1;
    int timeoutIndex = -1;
    int retryIndex = -1;

private slots:
    void on_pushButton_Enter_clicked();
};

#endif // DIALOGSETSERIALPORT_H
