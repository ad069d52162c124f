/*
 * Checks the serial settings dialog, which takes six list indexes (baud, parity, data bits, stop
 * bits, timeout and retry), preselects them and exposes them as public members. Tests cover the
 * fixed form, each label and list in its grid cell, the tab order, and what the members hold after
 * OK, after changed lists and after Cancel or Escape. runAndPress drives the modal exec by queuing
 * an action that runs once the dialog is the active modal widget. members reads the indexes in
 * constructor order, so expected Indexes are written in the same order as the constructor
 * arguments.
 */
#include "dialogsetserialport.h"
#include "fixedformcheck.h"
#include "ui_dialogsetserialport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using Indexes = QVector<int>;

class TestDialogSetSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void formPreselection();
    void labels_data();
    void labels();
    void lists_data();
    void lists();
    void tabOrder();
    void okReturnsChosenIndexes_data();
    void okReturnsChosenIndexes();
    void changedListsReturnedByOk();
    void cancelLeavesMembers_data();
    void cancelLeavesMembers();

private:
    static Indexes members(const DialogSetSerialPort &d)
    {
        // Same order as the constructor's parameters.
        return { d.baudIndex, d.parityIndex, d.dataBitsIndex, d.stopBitsIndex, d.timeoutIndex, d.retryIndex };
    }
    static int runAndPress(DialogSetSerialPort *d, const std::function<void()> &action)
    {
        bool acted = false;
        // The locals are captured by reference, which holds because exec blocks until the queued
        // action has closed the dialog.
        QTimer::singleShot(0, d, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() == d);
            action();
            acted = true;
        });
        const int result = d->exec();
        // QVERIFY returns from its function, so it sits in a void lambda; a failure still marks
        // the test failed while runAndPress returns exec's result.
        [&] { QVERIFY(acted); }();
        return result;
    }
};

// Kept in grid-row and constructor order, which tabOrder and changedListsReturnedByOk rely on.
static const char *const ListNames[] = { "comboBox_Buad", "comboBox_Parity", "comboBox_DataBit",
    "comboBox_StopBit", "comboBox_TimeOut", "comboBox_Retry" };

void TestDialogSetSerialPort::form()
{
    DialogSetSerialPort d(0, 1, 3, 0, 1, 3);
    QCOMPARE(d.objectName(), QStringLiteral("DialogSetSerialPort"));
    QCOMPARE(d.windowTitle(), QStringLiteral("通讯设置"));
    // Fixed in size: the form's 176 x 201, grown only where the fonts need more room.
    checkFixedForm<Ui::DialogSetSerialPort>(d, QSize(176, 201));
    // checkFixedForm's failures do not return from form(), so form() stops here itself.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!d.testAttribute(Qt::WA_SetWindowIcon));
    QVERIFY(d.parent() == nullptr);

    auto *enter = d.findChild<QPushButton *>("pushButton_Enter");
    auto *cancel = d.findChild<QPushButton *>("pushButton_Cancel");
    QVERIFY(enter && cancel);
    QCOMPARE(enter->text(), QStringLiteral("确定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));

    auto *grid = d.findChild<QGridLayout *>("gridLayout");
    QVERIFY(grid);
    auto *unit = d.findChild<QLabel *>("label_7");
    QVERIFY(unit);
    QCOMPARE(unit->text(), QStringLiteral("ms"));
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(unit), &row, &column, &rowSpan, &columnSpan);
    // The ms unit sits in row 4, column 2, to the right of the timeout list.
    QCOMPARE(QVector<int>({ row, column, rowSpan, columnSpan }), QVector<int>({ 4, 2, 1, 1 }));
}

// Before the constructor overrides them, the form alone selects 8 data bits and every other first item.
void TestDialogSetSerialPort::formPreselection()
{
    QDialog plain;
    Ui::DialogSetSerialPort form;
    form.setupUi(&plain);
    // Index 3 of the data-bit list is "8"; every other list starts at its first item.
    QCOMPARE(form.comboBox_Buad->currentIndex(), 0);
    QCOMPARE(form.comboBox_Parity->currentIndex(), 0);
    QCOMPARE(form.comboBox_DataBit->currentIndex(), 3);
    QCOMPARE(form.comboBox_StopBit->currentIndex(), 0);
    QCOMPARE(form.comboBox_TimeOut->currentIndex(), 0);
    QCOMPARE(form.comboBox_Retry->currentIndex(), 0);
}

void TestDialogSetSerialPort::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("baud") << "label" << 0 << QStringLiteral("波 特 率：");
    QTest::newRow("parity") << "label_2" << 1 << QStringLiteral("校 验 位：");
    QTest::newRow("data bits") << "label_3" << 2 << QStringLiteral("数 据 位：");
    QTest::newRow("stop bits") << "label_4" << 3 << QStringLiteral("停 止 位：");
    QTest::newRow("timeout") << "label_5" << 4 << QStringLiteral("超时时间：");
    QTest::newRow("retry") << "label_6" << 5 << QStringLiteral("重试次数：");
}

void TestDialogSetSerialPort::labels()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(QString, text);
    DialogSetSerialPort d(0, 0, 0, 0, 0, 0);
    auto *label = d.findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // U+FF1A is the full-width colon that each label ends with.
    QVERIFY(label->text().endsWith(QChar(0xFF1A)));
    auto *grid = d.findChild<QGridLayout *>("gridLayout");
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(label), &r, &c, &rs, &cs);
    QCOMPARE(QVector<int>({ r, c, rs, cs }), QVector<int>({ row, 0, 1, 1 }));
}

void TestDialogSetSerialPort::lists_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("comboBox_Buad") << 0 << QStringList { "1200", "2400", "4800", "9600" };
    QTest::newRow("comboBox_Parity") << 1 << QStringList { "NONE", "ODD", "EVEN" };
    QTest::newRow("comboBox_DataBit") << 2 << QStringList { "5", "6", "7", "8" };
    QTest::newRow("comboBox_StopBit") << 3 << QStringList { "1", "2" };
    QTest::newRow("comboBox_TimeOut")
        << 4 << QStringList { "500", "1000", "1500", "2000", "3000", "4000", "5000" };
    QTest::newRow("comboBox_Retry") << 5 << QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };
}

void TestDialogSetSerialPort::lists()
{
    QFETCH(int, row);
    QFETCH(QStringList, items);
    DialogSetSerialPort d(0, 0, 0, 0, 0, 0);
    // Each row's data tag is the list's object name, so the tag doubles as the lookup key.
    auto *list = d.findChild<QComboBox *>(QTest::currentDataTag());
    QVERIFY(list);
    // The lists are not editable, so only the listed items can be chosen.
    QVERIFY(!list->isEditable());
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, items);
    auto *grid = d.findChild<QGridLayout *>("gridLayout");
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(list), &r, &c, &rs, &cs);
    QCOMPARE(QVector<int>({ r, c, rs, cs }), QVector<int>({ row, 1, 1, 1 }));
}

void TestDialogSetSerialPort::tabOrder()
{
    DialogSetSerialPort d(0, 0, 0, 0, 0, 0);
    QStringList expected;
    for (const char *name : ListNames)
        expected << name;
    expected << "pushButton_Enter"
             << "pushButton_Cancel";
    QStringList chain;
    QWidget *w = d.findChild<QWidget *>(ListNames[0]);
    for (int i = 0; i < expected.size(); ++i) {
        chain << w->objectName();
        w = w->nextInFocusChain();
        // Skips widgets that take no focus, such as labels, and stops if the chain wraps round to
        // the dialog itself.
        while (w->focusPolicy() == Qt::NoFocus && w != &d)
            w = w->nextInFocusChain();
    }
    QCOMPARE(chain, expected);
}

void TestDialogSetSerialPort::okReturnsChosenIndexes_data()
{
    QTest::addColumn<Indexes>("given");
    QTest::addColumn<Indexes>("returned");
    // Indexes 0, 1, 3, 0, 1, 3 select 1200 baud, ODD, 8 data bits, 1 stop bit, 1000 ms and 4
    // retries.
    QTest::newRow("first-start defaults") << Indexes { 0, 1, 3, 0, 1, 3 } << Indexes { 0, 1, 3, 0, 1, 3 };
    QTest::newRow("first items") << Indexes { 0, 0, 0, 0, 0, 0 } << Indexes { 0, 0, 0, 0, 0, 0 };
    QTest::newRow("last items") << Indexes { 3, 2, 3, 1, 6, 9 } << Indexes { 3, 2, 3, 1, 6, 9 };
    // An index one past the end leaves its list with no selection, so OK returns -1; for example,
    // retry 10 against items 0 to 9.
    QTest::newRow("one past each list")
        << Indexes { 4, 3, 4, 2, 7, 10 } << Indexes { -1, -1, -1, -1, -1, -1 };
    // Any negative index comes back as -1, so -5 also reads -1.
    QTest::newRow("negative") << Indexes { -1, 1, -5, 0, 2, -1 } << Indexes { -1, 1, -1, 0, 2, -1 };
    // Only the out-of-range retry index turns into -1; the others are returned unchanged.
    QTest::newRow("retry 12 only") << Indexes { 2, 0, 2, 1, 5, 12 } << Indexes { 2, 0, 2, 1, 5, -1 };
}

void TestDialogSetSerialPort::okReturnsChosenIndexes()
{
    QFETCH(Indexes, given);
    QFETCH(Indexes, returned);
    DialogSetSerialPort d(given[0], given[1], given[2], given[3], given[4], given[5]);
    const int result = runAndPress(&d, [&] { d.findChild<QPushButton *>("pushButton_Enter")->click(); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(members(d), returned);
}

void TestDialogSetSerialPort::changedListsReturnedByOk()
{
    DialogSetSerialPort d(0, 1, 3, 0, 1, 3);
    const Indexes chosen { 3, 2, 0, 1, 6, 9 };
    const int result = runAndPress(&d, [&] {
        for (int i = 0; i < 6; ++i)
            d.findChild<QComboBox *>(ListNames[i])->setCurrentIndex(chosen[i]);
        QTest::mouseClick(d.findChild<QPushButton *>("pushButton_Enter"), Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(members(d), chosen);
}

void TestDialogSetSerialPort::cancelLeavesMembers_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape key") << true;
}

void TestDialogSetSerialPort::cancelLeavesMembers()
{
    QFETCH(bool, escape);
    Indexes callerSettings { 0, 1, 3, 0, 1, 3 };
    DialogSetSerialPort d(callerSettings[0], callerSettings[1], callerSettings[2], callerSettings[3],
        callerSettings[4], callerSettings[5]);
    // Before exec, the members hold the constructor's arguments.
    const Indexes before = members(d);
    const int result = runAndPress(&d, [&] {
        for (const char *name : ListNames)
            d.findChild<QComboBox *>(name)->setCurrentIndex(0);
        // After all lists are set to 0, retry goes to 9, so parity, data bits, timeout and retry
        // all differ from before when the dialog is rejected.
        d.findChild<QComboBox *>("comboBox_Retry")->setCurrentIndex(9);
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            QTest::mouseClick(d.findChild<QPushButton *>("pushButton_Cancel"), Qt::LeftButton);
    });
    // Cancel and Escape both reject, and neither copies the lists into the members.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(members(d), before);
    // The caller copies only after Accepted.
    if (result == QDialog::Accepted)
        callerSettings = members(d);
    QCOMPARE(callerSettings, Indexes({ 0, 1, 3, 0, 1, 3 }));
}

QTEST_MAIN(TestDialogSetSerialPort)
#include "tst_dialogsetserialport.moc"
