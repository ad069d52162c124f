#ifndef DIALOGOPI_H
#define DIALOGOPI_H

#include <QDialog>
#include <QString>

namespace Ui {
class DialogOPI;
}

// Shows the device identity of a command-0 reply: type, revisions, device number, manufacturer.
class DialogOPI : public QDialog
{
    Q_OBJECT

public:
    // identity: the eleven bytes after the 0xFE marker; read only while the constructor runs.
    DialogOPI(QString title, const uchar *identity, QWidget *parent = nullptr);
    ~DialogOPI() override;

private:
    Ui::DialogOPI *ui;
};

#endif // DIALOGOPI_H
